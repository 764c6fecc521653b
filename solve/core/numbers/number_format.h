// The number texts Solve writes: solution values and the discrepancy.
//
//   solve::FormatSolutionValue(1e15);          // "1e+015"
//   solve::FormatSolutionValue(2.0 / 3);       // "0.666666666666667"
//   solve::FormatDiscrepancy(5.04871e-29f);    // "5.04871e-029"
//
// Both follow printf's %g (15 and 6 significant digits) with the exponent
// written as a sign and at least three digits, and never depend on the
// locale. Non-finite values are "inf", "-inf" and "nan".
#pragma once

#include <string>

namespace solve {

// Room FormatGTo needs: sign, 17 digits, point, "e-308" and some slack.
inline constexpr int kFormatGBufferSize = 48;

// Writes `value` as %.<precision>g with a three-digit exponent into `first`
// (at least kFormatGBufferSize bytes) and returns the end; no allocation, so
// the solution writer formats millions of lines with it.
char* FormatGTo(char* first, double value, int precision);

// One line of the solution file, without the line end.
std::string FormatSolutionValue(double value);

// The discrepancy as the dialog shows it and solve-cli prints it.
std::string FormatDiscrepancy(float discrepancy);

}  // namespace solve
