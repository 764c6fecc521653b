// The number syntax of the matrix and column files, one number at a time.
//
//   solve::ParsedNumber p = solve::ParseNumber("1.23E+03 4");
//   // p.status == kOk, p.value == 1230.0, p.length == 8
//
// A number is an optional sign, digits with at most one point, and an
// optional exponent: E or e, an optional sign and digits. The point is always
// '.', whatever the locale. The run is the longest prefix of that form; the
// character that ends it is not part of it ("1,5" reads 1 and stops at ',').
#pragma once

#include <cstddef>
#include <string_view>

namespace solve {

// A run that reaches this many characters fails; 27 is the longest number.
inline constexpr std::size_t kNumberRunLimit = 28;

enum class NumberStatus {
  kOk,
  kNotANumber,        // empty run, or no digit before the exponent ("+", ".", "e5")
  kTooLong,           // the run reached kNumberRunLimit characters
  kNoExponentDigits,  // "1e", "1e+": an exponent letter with no digits after it
};

struct ParsedNumber {
  NumberStatus status = NumberStatus::kNotANumber;
  double value = 0.0;      // the nearest double; set only for kOk
  std::size_t length = 0;  // characters taken; set only for kOk
};

// Blank, tab, line feed, carriage return, vertical tab, form feed.
constexpr bool IsNumberSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// `text` starts where the number should (white space already skipped) and
// holds at least kNumberRunLimit characters or everything up to the end of
// the file. Values beyond the double range become +-inf or +-0.
ParsedNumber ParseNumber(std::string_view text);

}  // namespace solve
