#include "solve/core/number_format.h"

#include <charconv>
#include <cmath>

namespace solve {
namespace {

std::string FormatG(double value, int precision) {
  // Every NaN is written the same, whatever its sign bit.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // to_chars with a precision is %.*g in the C locale.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  std::string text(buffer, result.ptr);
  // %g writes at least two exponent digits; three are wanted (1e+015).
  const std::size_t e = text.find('e');
  if (e != std::string::npos && text.size() - (e + 2) < 3) {
    text.insert(e + 2, 3 - (text.size() - (e + 2)), '0');
  }
  return text;
}

}  // namespace

std::string FormatSolutionValue(double value) {
  return FormatG(value, 15);
}

std::string FormatDiscrepancy(float discrepancy) {
  return FormatG(static_cast<double>(discrepancy), 6);
}

}  // namespace solve
