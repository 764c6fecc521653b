/*
 * Pins the exact text and values of the number conversions with tables of input and expected
 * result, then compares the fast three-digit formatter with a plain std::to_chars rendering over
 * many generated doubles. The tables cover parsing, fifteen-digit text and three-digit text one
 * after another, and each failure message names the input that broke. Expected doubles are
 * compared for equality without a tolerance, so a result one unit in the last place off fails. The
 * tests share no mutable state and can run in any order.
 */
#include "workbench/engine/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace velna {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
  const struct {
    // An owning string, because the last two cases are joined at run time from 400 zeros. The
    // first of them is 1e400 with exponent -1, so its decimal exponent is 399 and it saturates;
    // the second is 1e-401 times 1e400, which is 0.1.
    std::string text;
    double value;
  } cases[] = {
      {"", 0},
      {"2", 2},
      {" 2", 2},
      {"1 2", 12},
      {"\t-\n3", -3},
      {"+.5", 0.5},
      {"-.25", -0.25},
      {"2.5.1", 2.5},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"2e-2", 0.02},
      {"1.5e 2", 150},
      {"1e", 1},
      {"1e+", 1},
      {"1e5e3", 1e5},
      {"3x", 3},
      {"x3", 0},
      {".", 0},
      {"-", 0},
      {".e5", 0},
      {"5.", 5},
      {"--1", 0},
      {"1-2", 1},
      {"1,5", 1},
      {"\r5", 0},
      {"1.00E+00", 1},
      {"-2.50E+00", -2.5},
      {"0007", 7},
      {"1e-320", 1e-320},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"1e400", DBL_MAX},
      {"-1e400", -DBL_MAX},
      {"1e-400", 0},
      {"1e99999999999", DBL_MAX},
      {"0.001e-99999999999", 0},
      {"1.80E+308", DBL_MAX},
      {"1e-0000000000005", 1e-5},
      {"1e+000", 1},
      {"1" + std::string(400, '0') + "e-0000000000001", DBL_MAX},
      {"." + std::string(400, '0') + "1e+0000000000400", 0.1},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

// The exponent is a sign, then digits; whatever cannot continue it ends the
// number, also after exponent digits that are only zeros.
TEST(LeadingNumber, TheExponentEndsAtTheFirstCharacterThatCannotContinueIt) {
  // In "1e00-5" both zeros are dropped, so the exponent text is still empty when "-" arrives. Only
  // the flag for a digit already seen ends the number there, giving 1 and not 1e-5.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"2e0+3", 2},   {"2e0-3", 2},      {"2e0 +3", 2}, {"1e00-5", 1}, {"2e1+3", 20},
      {"1e5-2", 1e5}, {"1e-05+1", 1e-5}, {"2e-0+1", 2}, {"2e+0-1", 2}, {"1e+-2", 1},
      {"2e0e3", 2},   {"2e3e3", 2000},   {"3e1.5", 30}, {"3e0.5", 3},  {"-4e0-1", -4},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

// Rounding to fifteen digits comes before the choice of notation: 99999999999999.99 rounds up to
// exponent 14 and stays fixed, while 999999999999999.9 rounds up to exponent 15 and turns
// scientific.
TEST(SignedNumberText, FifteenDigitsBlankBeforeNonNegative) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2, " 2"},
      {0.25, " .25"},
      {-1.5, "-1.5"},
      {1e-05, " 1E-05"},
      {0, " 0"},
      {-0.0, " 0"},
      {10, " 10"},
      {1000.5, " 1000.5"},
      {-123.456, "-123.456"},
      {0.0001, " .0001"},
      {0.00012345, " .00012345"},
      {0.000012345, " 1.2345E-05"},
      {0.1 + 0.2, " .3"},
      {1.0 / 3, " .333333333333333"},
      {-2.0 / 3, "-.666666666666667"},
      {123456789012345, " 123456789012345"},
      {1e14, " 100000000000000"},
      {99999999999999.99, " 100000000000000"},
      {999999999999999.9, " 1E+15"},
      {1e15, " 1E+15"},
      {1234567890123456, " 1.23456789012346E+15"},
      {1e100, " 1E+100"},
      {-1.5e-300, "-1.5E-300"},
      {DBL_MAX, " 1.79769313486232E+308"},
      {5e-324, " 4.94065645841247E-324"},
      {kInf, " INF"},
      {-kInf, "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), " NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(SignedNumberText(c.value), c.text) << c.value;
}

// 9.999 scales to 999.9 and rounds to 1000, so the formatter must reset the digits to 100 and
// raise the exponent to give 1.00E+01.
TEST(ScientificText, ThreeDigitsBothPatterns) {
  const struct {
    double value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {123.45, "0.00E+00", "1.23E+02"},
      {-0.000456, "0.00E+00", "-4.56E-04"},
      {9.999, "0.00E+00", "1.00E+01"},
      {1e100, "0.00E+00", "1.00E+100"},
      {1e-100, "0.00E+00", "1.00E-100"},
      {0, "0.00E+00", "0.00E+00"},
      {-0.0, "0.00E+00", "0.00E+00"},
      {1, "0.00E+00", "1.00E+00"},
      {-1.5, "0.00E+00  ", "-1.50E+00  "},
      {0, "0.00E+00  ", "0.00E+00  "},
      {0.0004567, "0.00E+00", "4.57E-04"},
      {12345678, "0.00E+00", "1.23E+07"},
      {2.675, "0.00E+00", "2.67E+00"},  // the double lies below 2.675
      {99.95, "0.00E+00", "1.00E+02"},  // the double lies above 99.95
      {1.125, "0.00E+00", "1.12E+00"},  // an exact tie goes to the even digit
      {999.5, "0.00E+00", "1.00E+03"},
      {DBL_MAX, "0.00E+00", "1.80E+308"},
      {5e-324, "0.00E+00", "4.94E-324"},
      {kInf, "0.00E+00", "INF"},
      {1, "0.0", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScientificText(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
  }
}

// The exact decimal rounding, as the fast formatter must give it.
std::string ExactScientific(double v) {
  // Handled apart because to_chars would keep the sign of negative zero.
  if (v == 0) return "0.00E+00";
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 2);
  std::string s(buf, r.ptr);
  // Needs a finite value: the text of an infinity or NaN has no "e" to find, so callers filter
  // those first.
  s[s.find('e')] = 'E';
  return s;
}

TEST(ScientificText, FastPathEqualsExactRoundingEverywhere) {
  std::mt19937_64 rng(7);
  // The exponents reach past the power table at both ends, so the exact fallback is exercised too.
  std::uniform_int_distribution<int> mantissa(100, 999), exponent(-320, 308);
  for (int i = 0; i < 300000; ++i) {
    // Arbitrary finite bit patterns, and values right at or next to a tie.
    std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(ScientificText(v, "0.00E+00"), ExactScientific(v)) << v;
    // With 123 and 5 this is 123.5 * 10^3 = 123500, halfway between 1.23E+05 and 1.24E+05.
    const double tie = (mantissa(rng) + 0.5) * std::pow(10.0, exponent(rng) - 2);
    for (double w : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, kInf), -tie}) {
      // The largest exponents can overflow: 999.5 * 10^306 is already infinite.
      if (!std::isfinite(w)) continue;
      ASSERT_EQ(ScientificText(w, "0.00E+00"), ExactScientific(w)) << w;
    }
  }
}

}  // namespace
}  // namespace velna
