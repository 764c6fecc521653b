#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "solve/core/numbers/number_syntax.h"

namespace solve {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
using S = NumberStatus;

struct SyntaxCase {
  std::string text;
  NumberStatus status;
  double value;        // for kOk
  std::size_t length;  // for kOk
};

TEST(NumberSyntaxTest, Table) {
  const SyntaxCase cases[] = {
      // The documented examples.
      {"3", S::kOk, 3, 1},
      {"-0.25", S::kOk, -0.25, 5},
      {".5", S::kOk, 0.5, 2},
      {"+7.", S::kOk, 7, 3},
      {"1.23E+03", S::kOk, 1230, 8},
      {"4.56e-01", S::kOk, 0.456, 8},
      {"1,5", S::kOk, 1, 1},
      // The character that ends the run is left for the next read.
      {"12 34", S::kOk, 12, 2},
      {"1.5.3", S::kOk, 1.5, 3},
      {"1e5.3", S::kOk, 1e5, 3},
      {"1e5e3", S::kOk, 1e5, 3},
      {"2-3", S::kOk, 2, 1},
      {"0x10", S::kOk, 0, 1},
      {"-0", S::kOk, -0.0, 2},
      {"7e+2", S::kOk, 700, 4},
      // Nothing numeric before the exponent, or nothing at all.
      {"+", S::kNotANumber, 0, 0},
      {"-", S::kNotANumber, 0, 0},
      {".", S::kNotANumber, 0, 0},
      {"-.e5", S::kNotANumber, 0, 0},
      {"e5", S::kNotANumber, 0, 0},
      {"abc", S::kNotANumber, 0, 0},
      {",5", S::kNotANumber, 0, 0},
      {"inf", S::kNotANumber, 0, 0},
      {"", S::kNotANumber, 0, 0},
      // An exponent letter with no digits after it.
      {"1e", S::kNoExponentDigits, 0, 0},
      {"1e+", S::kNoExponentDigits, 0, 0},
      {"1E-x", S::kNoExponentDigits, 0, 0},
      {"5e 3", S::kNoExponentDigits, 0, 0},
      // 27 characters is the longest number; 28 fails, with or without more.
      {"123456789012345678901234567", S::kOk, 123456789012345678901234567.0, 27},
      {"-0.000000000000000000000001", S::kOk, -1e-24, 27},
      {"1.00000000000000000000000e1", S::kOk, 10, 27},
      {"1234567890123456789012345678", S::kTooLong, 0, 0},
      {"1234567890123456789012345678 ", S::kTooLong, 0, 0},
      {"1.000000000000000000000000e1", S::kTooLong, 0, 0},
      {"123456789012345678901234567890123", S::kTooLong, 0, 0},
      // Beyond the double range: the nearest under round-to-nearest.
      {"1e999", S::kOk, kInf, 5},
      {"-1e999", S::kOk, -kInf, 6},
      {"1000000e303", S::kOk, kInf, 11},
      {"1e-999", S::kOk, 0.0, 6},
      {"-1e-400", S::kOk, -0.0, 7},
      {"0.0000001e-320", S::kOk, 0.0, 14},
      {"4e-320", S::kOk, 4e-320, 6},
      // Exponents too long for any integer type are out of range all the same.
      {"1e9999999999999999999", S::kOk, kInf, 21},
      {"-1e9999999999999999999", S::kOk, -kInf, 22},
      {"1e+99999999999999999999999", S::kOk, kInf, 26},
      {"1e-9999999999999999999", S::kOk, 0.0, 22},
      {"-.1e-9999999999999999999999", S::kOk, -0.0, 27},
      {"0.0001e0000000000000000309", S::kOk, 1e305, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const ParsedNumber p = ParseNumber(c.text);
    EXPECT_EQ(p.status, c.status);
    if (c.status == S::kOk) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(p.value), std::bit_cast<std::uint64_t>(c.value))
          << p.value;
      EXPECT_EQ(p.length, c.length);
    }
  }
}

TEST(NumberSyntaxTest, PointIsTheSeparatorWhateverTheLocale) {
  // A locale with a decimal comma, where one is installed.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  const ParsedNumber p = ParseNumber("2.5");
  std::setlocale(LC_ALL, saved.c_str());
  if (!comma) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
  EXPECT_EQ(p.status, S::kOk);
  EXPECT_EQ(p.value, 2.5);
}

TEST(NumberSyntaxTest, LooksNoFurtherThanTheRunLimit) {
  // Only the first 28 characters are ever examined, so a caller may pass a
  // view that ends there.
  const std::string text = "1234567890123456789012345678";
  EXPECT_EQ(ParseNumber(std::string_view(text).substr(0, 28)).status, S::kTooLong);
}

}  // namespace
}  // namespace solve
