#include "solve/core/numbers/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace solve {
char* FormatGTo(char* first, double value, int precision) {
  // Every NaN is written the same, whatever its sign bit.
  if (std::isnan(value)) return std::copy_n("nan", 3, first);
  if (std::isinf(value))
    return value < 0 ? std::copy_n("-inf", 4, first) : std::copy_n("inf", 3, first);
  // to_chars with a precision is %.*g in the C locale; the last bytes stay
  // free for the exponent's padding.
  char* end = std::to_chars(first, first + kFormatGBufferSize - 2, value,
                            std::chars_format::general, precision)
                  .ptr;
  // %g writes at least two exponent digits; three are wanted (1e+015).
  char* e = std::find(first, end, 'e');
  if (e != end && end - (e + 2) < 3) {
    const std::ptrdiff_t digits = end - (e + 2), pad = 3 - digits;
    std::copy_backward(e + 2, end, end + pad);
    std::fill_n(e + 2, pad, '0');
    end += pad;
  }
  return end;
}

namespace {

std::string FormatG(double value, int precision) {
  char buffer[kFormatGBufferSize];
  return std::string(buffer, FormatGTo(buffer, value, precision));
}

}  // namespace

std::string FormatSolutionValue(double value) {
  return FormatG(value, 15);
}

std::string FormatDiscrepancy(float discrepancy) {
  return FormatG(static_cast<double>(discrepancy), 6);
}

}  // namespace solve
