// Number <-> text conversions of the workbench, locale-free and byte-exact.
//
//   LeadingNumber(" 1 2.5e1xyz")      == 125.0   (blanks, tabs, LF ignored)
//   SignedNumberText(2)               == " 2"
//   SignedNumberText(0.25)            == " .25"
//   SignedNumberText(-1.5)            == "-1.5"
//   SignedNumberText(1e-05)           == " 1E-05"
//   ScientificText(123.45, "0.00E+00")   == "1.23E+02"
//   ScientificText(-1.5, "0.00E+00  ")   == "-1.50E+00  "
#pragma once

#include <string>
#include <string_view>

namespace velna {

// The number at the start of `text` (sign, digits with at most one ".",
// exponent); 0 when none begins it. Blanks, tabs and line feeds anywhere are
// ignored. A magnitude beyond the largest double saturates to +-DBL_MAX so the
// workspace never holds an infinity.
double LeadingNumber(std::string_view text);

// Up to 15 significant digits, fixed notation for decimal exponents -4..14,
// otherwise mantissa "E" sign and at least two exponent digits; no zero
// before the point; a leading blank for values >= 0 (negative zero included)
// and "-" for negative ones. Non-finite values give " INF", "-INF", " NAN".
std::string SignedNumberText(double number);

// `number` rounded to three significant digits as d.ddE+xx (exact decimal
// rounding of the binary value, ties to even); the part of `pattern` after
// "0.00E+00" is copied as it stands, so "0.00E+00  " adds two blanks. Zero
// (either sign) gives "0.00E+00". A pattern that does not begin with
// "0.00E+00" gives an empty text. Non-finite values give "INF", "-INF", "NAN".
std::string ScientificText(double number, std::string_view pattern);

// The shortest decimal that reads back as the same double ("0.1", "2.5",
// "1e+100", "-0"); "INF", "-INF", "NAN" for non-finite values.
std::string RoundTripText(double number);

// Appends RoundTripText(number) to `out` without a temporary; copies and
// exports of a million cells use it.
void AppendRoundTripText(std::string& out, double number);

// Appends ScientificText(number, "0.00E+00") to `out` without a temporary;
// the display files format a million cells with it.
void AppendScientificText(std::string& out, double number);

}  // namespace velna
