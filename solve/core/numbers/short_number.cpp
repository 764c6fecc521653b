#include "solve/core/numbers/short_number.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SOLVE_NUMBER_AVX2 1
#endif

namespace solve {
namespace {

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// w * 10^q for w <= 2^53 and |q| <= 22: one correctly rounded operation.
// The sign is put in as a bit, the same as negating, because a branch on it
// is mispredicted half the time on mixed signs.
inline double ScaledValue(std::uint64_t w, int q, bool negative) {
  const double m = static_cast<double>(w);
  const double value = q >= 0 ? m * kPowers[q] : m / kPowers[-q];
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) ^
                               (std::uint64_t{negative} << 63));
}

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
  out->status = NumberStatus::kOk;
  out->value = ScaledValue(w, q, negative);
  out->length = n;
  return true;
}

namespace {

// One number by the scalar rules: the fast path, else ParseNumber.
inline ParsedNumber ParseOne(const char* text, std::size_t size) {
  const std::string_view rest(text, size);
  ParsedNumber p;
  if (!ParseSimpleNumber(rest, &p)) p = ParseNumber(rest);
  return p;
}

#ifdef SOLVE_NUMBER_AVX2

#define SOLVE_TARGET_AVX2 __attribute__((target("avx2")))

// The window one number is classified in. Only used where the whole window
// lies inside the block, so a run never sees a byte beyond the block's end.
constexpr std::size_t kWindow = 32;

// Shuffle controls that right-align the digits of a run and leave out its
// point, by the point's place (the run's length when it has none): lane j of
// the 16 bytes at kAlign[point] + count takes byte f(j + count - 16) of the
// run, where f(x) = x below the point and x + 1 from it on; a negative x
// gives 0x80, which makes the lane zero.
struct AlignTable {
  alignas(64) unsigned char rows[17][32];
};

constexpr AlignTable MakeAlignTable() {
  AlignTable t{};
  for (int point = 0; point <= 16; ++point)
    for (int i = 0; i < 32; ++i) {
      const int x = i - 16;
      t.rows[point][i] = static_cast<unsigned char>(x < 0 ? 0x80 : x + (x >= point ? 1 : 0));
    }
  return t;
}

constexpr AlignTable kAlign = MakeAlignTable();

// The constant vectors, made once per block. They go through an empty asm so
// that GCC keeps them in registers instead of building them again for every
// number from their known values.
struct Constants {
  __m256i runBytes, spaceBytes, point;
  __m128i zero, pairs, fours, eights;
};

SOLVE_TARGET_AVX2 inline Constants MakeConstants() {
  // pshufb looks up the low four bits of each byte (a byte from 0x80 up
  // gives 0); a byte is of the class when the lookup gives the byte back.
  // Digits and the point:
  const __m128i run =
      _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0, 0, 0, '.', 0);
  // White space: '\t' '\n' '\v' '\f' '\r' are 9 to 13 and ' ' is 0x20.
  const __m128i space =
      _mm_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0);
  Constants k{_mm256_broadcastsi128_si256(run),
              _mm256_broadcastsi128_si256(space),
              _mm256_set1_epi8('.'),
              _mm_set1_epi8('0'),
              _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1),
              _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1),
              _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1)};
  __asm__("" : "+x"(k.runBytes), "+x"(k.spaceBytes), "+x"(k.point));
  __asm__("" : "+x"(k.zero), "+x"(k.pairs), "+x"(k.fours), "+x"(k.eights));
  return k;
}

// One bit per byte of the window, first byte lowest.
SOLVE_TARGET_AVX2 inline std::uint32_t Mask(__m256i m) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
}

// The short plain number at p, if it is one: an optional sign, 1 to 16
// characters of digits with at most one point, w <= 2^53, and white space
// right after it. Sets *value and *next, the offset after that white space
// (as far as the window shows it); returns false, touching nothing, for
// anything else.
//
// Why: per number the scalar path takes a branch per part and per sign and
// one more per eight digits, and mispredicts them on mixed input; here one
// 32-byte load is classified at once, and a single, rarely taken branch sends
// everything unusual to the scalar rules. Where this accepts, ParseSimpleNumber
// accepts too with the same length, w and q, and ScaledValue gives the same bits.
SOLVE_TARGET_AVX2 inline bool ShortPlainNumber(const char* p, const Constants& k, double* value,
                                               std::size_t* next) {
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const std::uint32_t runBytes = Mask(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(k.runBytes, c), c));
  const std::uint32_t spaces = Mask(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(k.spaceBytes, c), c));
  const std::uint32_t points = Mask(_mm256_cmpeq_epi8(c, k.point));

  const bool negative = p[0] == '-';
  const unsigned sign = negative || p[0] == '+' ? 1 : 0;
  // The digits-and-points run after the sign; the 64-bit complement has
  // ones above the window, so the count stops at 32.
  const unsigned run = static_cast<unsigned>(std::countr_zero(~(std::uint64_t{runBytes} >> sign)));
  const std::uint64_t runPoints = (std::uint64_t{points} >> sign) & ((std::uint64_t{1} << run) - 1);
  const unsigned pointCount = static_cast<unsigned>(std::popcount(runPoints));
  const unsigned count = run - pointCount;  // digits
  const unsigned after = sign + run;
  // A second point ends the run early, an exponent or another sign may
  // follow, a run of no digits fails and a long one may not fit w: all for
  // the scalar rules. With run <= 16, after < kWindow.
  if (run > 16 || pointCount > 1 || count == 0 || ((spaces >> after) & 1) == 0) return false;

  const unsigned point = pointCount != 0 ? static_cast<unsigned>(std::countr_zero(runPoints)) : run;
  const __m128i digits =
      _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + sign)), k.zero);
  const __m128i align =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kAlign.rows[point][count]));
  const __m128i d = _mm_shuffle_epi8(digits, align);
  // Pairs, fours, eights of digits: 10a+b, 100a+b, 10000a+b.
  const __m128i d4 = _mm_madd_epi16(_mm_maddubs_epi16(d, k.pairs), k.fours);
  const __m128i d8 = _mm_madd_epi16(_mm_packus_epi32(d4, d4), k.eights);
  const std::uint64_t w =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(d8))) * 100000000 +
      static_cast<std::uint32_t>(_mm_extract_epi32(d8, 1));
  if (w > (std::uint64_t{1} << 53)) return false;

  const int fraction = pointCount != 0 ? static_cast<int>(run - point - 1) : 0;
  *value = ScaledValue(w, -fraction, negative);
  *next = after + static_cast<unsigned>(std::countr_zero(~(std::uint64_t{spaces} >> after)));
  return true;
}

SOLVE_TARGET_AVX2 NumberBlock ParseNumberBlockAvx2(const char* text, std::size_t pos,
                                                   std::size_t end, double* out, std::size_t room) {
  const Constants k = MakeConstants();
  std::size_t count = 0;
  bool failed = false;
  for (;;) {
    while (pos < end && IsNumberSpace(text[pos])) ++pos;
    if (pos == end || count == room) break;
    double value;
    std::size_t next;
    if (end - pos >= kWindow && ShortPlainNumber(text + pos, k, &value, &next)) {
      // Each one leaves pos at the next number as a rule, so they follow
      // each other here without the scalar space skipping.
      do {
        out[count++] = value;
        pos += next;
      } while (count < room && end - pos >= kWindow &&
               ShortPlainNumber(text + pos, k, &value, &next));
      continue;
    }
    const ParsedNumber parsed = ParseOne(text + pos, end - pos);
    if (parsed.status != NumberStatus::kOk) {
      failed = true;
      break;
    }
    out[count++] = parsed.value;
    pos += parsed.length;
  }
  return NumberBlock{count, pos, failed};
}

#endif  // SOLVE_NUMBER_AVX2

}  // namespace

NumberBlock ParseNumberBlockPortable(const char* text, std::size_t pos, std::size_t end,
                                     double* out, std::size_t room) {
  NumberBlock b;
  for (;;) {
    while (pos < end && IsNumberSpace(text[pos])) ++pos;
    if (pos == end || b.count == room) break;
    const ParsedNumber parsed = ParseOne(text + pos, end - pos);
    if (parsed.status != NumberStatus::kOk) {
      b.failed = true;
      break;
    }
    out[b.count++] = parsed.value;
    pos += parsed.length;
  }
  b.pos = pos;
  return b;
}

NumberBlock ParseNumberBlock(const char* text, std::size_t pos, std::size_t end, double* out,
                             std::size_t room) {
#ifdef SOLVE_NUMBER_AVX2
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  if (hasAvx2) return ParseNumberBlockAvx2(text, pos, end, out, room);
#endif
  return ParseNumberBlockPortable(text, pos, end, out, room);
}

}  // namespace solve
