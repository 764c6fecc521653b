/*
 * Compares formatted doubles and floats with tables of exact texts, then formats again under a
 * decimal-comma locale. The tables dwell on where %g changes form: at 15 digits 1e14 is still
 * written out, while 1e15 takes an exponent padded to three digits. The locale is process-wide
 * state, so the last test puts it back before it judges the results.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "solve/core/numbers/number_format.h"

namespace solve {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(NumberFormatTest, SolutionValues) {
  // Negative zero keeps its sign, but a negative NaN reads the same as a positive one.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.8, "0.8"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456, "123456"},
      {1e14, "100000000000000"},
      {1e15, "1e+015"},
      {0.00001, "1e-005"},
      {1e20, "1e+020"},
      {0, "0"},
      {-0.0, "-0"},
      {-2.6, "-2.6"},
      {0.0001, "0.0001"},
      {1e100, "1e+100"},
      {-1e-300, "-1e-300"},
      {123456789012345678.0, "1.23456789012346e+017"},
      {5e-324, "4.94065645841247e-324"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNan, "nan"},
      {-kNan, "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSolutionValue(c.value), c.text) << c.text;
}

TEST(NumberFormatTest, Discrepancies) {
  // With 6 digits, 123456.7f rounds to 123457, while 1234567.0f has exponent 6 and so switches to
  // the exponent form.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},           {5.04871e-29f, "5.04871e-029"},    {1.5f, "1.5"},
      {123456.7f, "123457"}, {1234567.0f, "1.23457e+006"},      {1e13f, "1e+013"},
      {1e-5f, "1e-005"},     {static_cast<float>(kInf), "inf"}, {static_cast<float>(kNan), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDiscrepancy(c.value), c.text) << c.text;
}

TEST(NumberFormatTest, PointWhateverTheLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = previous ? previous : "C";
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  const std::string solution = FormatSolutionValue(0.8);
  const std::string discrepancy = FormatDiscrepancy(1.5f);
  // Restored before the skip and the expectations, so no way out leaves the comma locale on.
  std::setlocale(LC_ALL, saved.c_str());
  if (!comma) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
  EXPECT_EQ(solution, "0.8");
  EXPECT_EQ(discrepancy, "1.5");
}

}  // namespace
}  // namespace solve
