#include "solve/core/number_fast_path.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace solve {
namespace {

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// How many of the eight bytes (first character lowest) are digits before the
// first non-digit. After the xor digits are 0..9; adding 0x76 sets the high
// bit of every other byte (a carry only leaves a byte that is flagged anyway).
int LeadingDigits(std::uint64_t v) {
  const std::uint64_t x = v ^ 0x3030303030303030ULL;
  const std::uint64_t flags = ((x + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL;
  return flags == 0 ? 8 : std::countr_zero(flags) / 8;
}

// Eight digit values 0..9, first digit lowest, as one number.
std::uint64_t EightDigits(std::uint64_t v) {
  v = (v * 10) + (v >> 8);
  return (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
          (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
         32;
}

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
    // Up to eight digits per load: count the leading digit bytes, then
    // convert them at once (the SWAR conversion of fast decimal parsers).
    while (size - n >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p + n, 8);
      const int k = LeadingDigits(v);
      if (digits + k > 19) return false;
      if (k > 0) {
        w = w * kTens[k] + EightDigits((v - 0x3030303030303030ULL) << (8 * (8 - k)));
        digits += k;
        n += static_cast<std::size_t>(k);
      }
      if (k < 8) break;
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
