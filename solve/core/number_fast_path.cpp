#include "solve/core/number_fast_path.h"

#include <cstdint>
#include <cstring>

namespace solve {
namespace {

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseSimpleNumber(std::string_view text, ParsedNumber* out) {
  // Within the run limit every accepted run is shorter than 28 characters,
  // so the limit never cuts a run this function accepts.
  const std::size_t size = text.size() < kNumberRunLimit ? text.size() : kNumberRunLimit;
  const char* p = text.data();
  std::size_t n = 0;
  const bool negative = n < size && p[n] == '-';
  if (n < size && (p[n] == '+' || p[n] == '-')) ++n;
  std::uint64_t w = 0;
  int digits = 0, fraction = 0;
  // Digits, at most one point, more digits: the same runs as ParseNumber's
  // single loop.
  for (int part = 0; part < 2; ++part) {
    const int before = digits;
    // Eight digits at a time while they fit (the SWAR test and conversion
    // used by fast decimal parsers).
    while (size - n >= 8 && digits <= 11) {
      std::uint64_t v;
      std::memcpy(&v, p + n, 8);
      if ((((v & 0xF0F0F0F0F0F0F0F0ULL) | (((v + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) !=
           0x3333333333333333ULL)) {
        break;
      }
      v -= 0x3030303030303030ULL;
      v = (v * 10) + (v >> 8);
      v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
           (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
          32;
      w = w * 100000000 + v;
      digits += 8;
      n += 8;
    }
    for (; n < size && IsDigit(p[n]); ++n) {
      if (++digits > 19) return false;
      w = w * 10 + static_cast<std::uint64_t>(p[n] - '0');
    }
    if (part == 1) fraction = digits - before;
    if (part == 0 && !(n < size && p[n] == '.')) break;
    if (part == 0) ++n;  // the point
  }
  if (digits == 0) return false;
  int exponent = 0;
  if (n < size && (p[n] == 'e' || p[n] == 'E')) {
    ++n;
    bool minus = false;
    if (n < size && (p[n] == '+' || p[n] == '-')) minus = p[n++] == '-';
    int expDigits = 0;
    for (; n < size && IsDigit(p[n]); ++n) {
      if (++expDigits > 3) return false;
      exponent = exponent * 10 + (p[n] - '0');
    }
    if (expDigits == 0) return false;
    if (minus) exponent = -exponent;
  }
  // A run that ends at the limit is the slow path's to judge (too long).
  if (n >= kNumberRunLimit) return false;
  const int q = exponent - fraction;
  if (w > (std::uint64_t{1} << 53) || q < -22 || q > 22) return false;
  const double m = static_cast<double>(w);
  const double value = q >= 0 ? m * kPowers[q] : m / kPowers[-q];
  out->status = NumberStatus::kOk;
  out->value = negative ? -value : value;
  out->length = n;
  return true;
}

}  // namespace solve
