#include "solve/core/numbers/short_number.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include <fast_float/fast_float.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define SOLVE_NUMBER_AVX2 1
#endif

namespace solve {
namespace {

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t kTens[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000,
                                   10000000000000000000u};

// Digits kept in w: 19 always fit in 64 bits.
constexpr int kKeptDigits = 19;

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
inline std::uint64_t EightDigits(std::uint64_t v) {
  v = (v * 10) + (v >> 8);
  return (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
          (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
         32;
}

// The digits of one part of the mantissa, up to eight per load (the SWAR
// conversion of fast decimal parsers). Digits past the nineteenth are
// counted but not kept: w then no longer holds the value.
struct Mantissa {
  std::uint64_t w = 0;
  int kept = 0;  // significant digits in w
  bool lost = false;
};

inline std::size_t ScanDigits(const char* p, std::size_t n, std::size_t limit, Mantissa& m) {
  while (limit - n >= 8) {
    std::uint64_t v;
    std::memcpy(&v, p + n, 8);
    const int k = LeadingDigits(v);
    if (k > 0) {
      if (m.kept + k <= kKeptDigits) {
        m.w = m.w * kTens[k] + EightDigits((v - 0x3030303030303030ULL) << (8 * (8 - k)));
        m.kept += k;
      } else {
        m.lost = true;
      }
      n += static_cast<std::size_t>(k);
    }
    if (k < 8) return n;
  }
  for (; n < limit && IsDigit(p[n]); ++n) {
    if (m.kept < kKeptDigits) {
      m.w = m.w * 10 + static_cast<std::uint64_t>(p[n] - '0');
      ++m.kept;
    } else {
      m.lost = true;
    }
  }
  return n;
}

// w * 10^q, correctly rounded, for w != 0 and w < 10^19; false where the
// fast algorithm cannot decide (then from_chars must).
__attribute__((always_inline)) inline bool Nearest(std::uint64_t w, long long q, bool negative,
                                                   double* value) {
  if (w <= (std::uint64_t{1} << 53) && q >= -22 && q <= 22) {
    *value = ScaledValue(w, static_cast<int>(q), negative);
    return true;
  }
  const fast_float::adjusted_mantissa am =
      fast_float::compute_float<fast_float::binary_format<double>>(q, w);
  if (am.power2 < 0) return false;
  fast_float::to_float(negative, am, *value);
  return true;
}

}  // namespace

bool ParseSimpleNumber(std::string_view text, ParsedNumber* out) {
  const std::size_t limit = text.size() < kNumberRunLimit ? text.size() : kNumberRunLimit;
  const char* p = text.data();
  std::size_t n = 0;
  const bool negative = n < limit && p[0] == '-';
  if (n < limit && (p[0] == '+' || p[0] == '-')) ++n;
  // Digits, at most one point, more digits: the same runs as ParseNumber's
  // single loop. Leading zeros are not significant, so they are skipped.
  const std::size_t start = n;
  Mantissa m;
  while (n < limit && p[n] == '0') ++n;
  n = ScanDigits(p, n, limit, m);
  bool digits = n > start;
  std::size_t fraction = 0;
  if (n < limit && p[n] == '.') {
    const std::size_t point = ++n;
    if (m.kept == 0)
      while (n < limit && p[n] == '0') ++n;
    n = ScanDigits(p, n, limit, m);
    fraction = n - point;
    digits = digits || n > point;
  }
  long long exponent = 0;
  bool exponentDigits = true;
  if (n < limit && (p[n] == 'e' || p[n] == 'E')) {
    ++n;
    bool minus = false;
    if (n < limit && (p[n] == '+' || p[n] == '-')) minus = p[n++] == '-';
    const std::size_t first = n;
    // Beyond this any nonzero mantissa is out of range either way.
    for (; n < limit && IsDigit(p[n]); ++n)
      if (exponent < 100000) exponent = exponent * 10 + (p[n] - '0');
    exponentDigits = n > first;
    if (minus) exponent = -exponent;
  }
  // Failures are the rules' to describe.
  if (n >= kNumberRunLimit || !digits || !exponentDigits) return false;
  out->status = NumberStatus::kOk;
  out->length = n;
  if (!m.lost) {
    if (m.w == 0) {
      out->value = ScaledValue(0, 0, negative);
      return true;
    }
    if (Nearest(m.w, exponent - static_cast<long long>(fraction), negative, &out->value))
      return true;
  }
  // More than 19 significant digits, or a value too close to halfway:
  // the full parser, which takes no '+'.
  const char* first = p + (p[0] == '+' ? 1 : 0);
  fast_float::from_chars(first, p + n, out->value);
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
// LongPlainNumber also reads this many bytes before the number.
constexpr std::size_t kLongBefore = 24;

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

// The shape of the 32 bytes at p, found once for whichever path takes the
// number: digits-and-points bytes, white space and points (one bit per
// byte, first byte lowest), the sign, and the run of digits and points
// after it.
struct Window {
  std::uint32_t runBytes, spaces, points;
  bool negative;
  unsigned sign;            // 1 with a sign, else 0
  unsigned run;             // digits and points after the sign
  std::uint64_t runPoints;  // the points of the run, shifted down by `sign`
  unsigned pointCount;
};

SOLVE_TARGET_AVX2 __attribute__((always_inline)) inline Window Classify(const char* p,
                                                                        const Constants& k) {
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  Window w;
  w.runBytes = Mask(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(k.runBytes, c), c));
  w.spaces = Mask(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(k.spaceBytes, c), c));
  w.points = Mask(_mm256_cmpeq_epi8(c, k.point));
  w.negative = p[0] == '-';
  w.sign = w.negative || p[0] == '+' ? 1 : 0;
  // The 64-bit complement has ones above the window, so the count stops at 32.
  w.run = static_cast<unsigned>(std::countr_zero(~(std::uint64_t{w.runBytes} >> w.sign)));
  w.runPoints = (std::uint64_t{w.points} >> w.sign) & ((std::uint64_t{1} << w.run) - 1);
  w.pointCount = static_cast<unsigned>(std::popcount(w.runPoints));
  return w;
}

// The short plain number at p, if it is one: an optional sign, 1 to 16
// characters of digits with at most one point, and white space right after
// it. Sets *value and *next, the offset after that white space (as far as
// the window shows it); returns false, touching nothing, for anything else.
//
// Why: per number the scalar path takes a branch per part and per sign and
// one more per eight digits, and mispredicts them on mixed input; here one
// 32-byte load is classified at once, and a single, rarely taken branch sends
// everything unusual on. Where this accepts, ParseSimpleNumber accepts too
// with the same length, w and q, and the same rounding gives the same bits.
SOLVE_TARGET_AVX2 __attribute__((always_inline)) inline bool ShortPlainNumber(
    const char* p, const Window& s, const Constants& k, double* value, std::size_t* next) {
  const std::uint32_t spaces = s.spaces;
  const bool negative = s.negative;
  const unsigned sign = s.sign, run = s.run, pointCount = s.pointCount;
  const std::uint64_t runPoints = s.runPoints;
  const unsigned count = run - pointCount;  // digits
  const unsigned after = sign + run;
  // A second point ends the run early, an exponent or another sign may
  // follow, a run of no digits fails: all for the other paths. With
  // run <= 16, after < kWindow.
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

  const int fraction = pointCount != 0 ? static_cast<int>(run - point - 1) : 0;
  if (w <= (std::uint64_t{1} << 53)) {
    *value = ScaledValue(w, -fraction, negative);
  } else if (!Nearest(w, -fraction, negative, value)) {
    return false;
  }
  *next = after + static_cast<unsigned>(std::countr_zero(~(std::uint64_t{spaces} >> after)));
  return true;
}

// ShortPlainNumbers also uses BMI1 and BMI2, which every CPU with AVX2
// has: a count of zero bits that gives 64 for none, and masks below a bit.
#define SOLVE_TARGET_MANY __attribute__((target("avx2,bmi,bmi2")))

// ShortPlainNumbers reads this many bytes from the number.
constexpr std::size_t kManyWindow = 80;

// The constant vectors of ShortPlainNumbers, made once per run of it.
struct ManyConstants {
  __m256i runBytes, spaceBytes, signBytes, point, minus;
  __m256i zero, pairs, fours, eights, hundredMillion, twoTo52;
};

SOLVE_TARGET_MANY inline ManyConstants MakeManyConstants() {
  const Constants k = MakeConstants();
  // '+' and '-' are 0x2B and 0x2D; the other entries match no byte.
  const __m128i sign =
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '+', -1, '-', -1, -1);
  ManyConstants v{k.runBytes,
                  k.spaceBytes,
                  _mm256_broadcastsi128_si256(sign),
                  k.point,
                  _mm256_set1_epi8('-'),
                  _mm256_set1_epi8('0'),
                  _mm256_set1_epi16(0x010A),      // bytes 10, 1
                  _mm256_set1_epi32(0x00010064),  // words 100, 1
                  _mm256_set1_epi32(0x00012710),  // words 10000, 1
                  _mm256_set1_epi64x(100000000),
                  _mm256_set1_epi64x(0x4330000000000000LL)};
  __asm__("" : "+x"(v.runBytes), "+x"(v.spaceBytes), "+x"(v.signBytes), "+x"(v.point));
  __asm__("" : "+x"(v.minus), "+x"(v.zero), "+x"(v.pairs), "+x"(v.fours));
  __asm__("" : "+x"(v.eights), "+x"(v.hundredMillion), "+x"(v.twoTo52));
  return v;
}

// 10^f with the number's sign: m / -10^f is -(m / 10^f), and -0 for m = 0,
// bit for bit, so the sign costs no operation of its own.
constexpr double kSignedPowers[2][16] = {
    {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15},
    {-1e0, -1e1, -1e2, -1e3, -1e4, -1e5, -1e6, -1e7, -1e8, -1e9, -1e10, -1e11, -1e12, -1e13, -1e14,
     -1e15}};

// One bit per byte of the 64 at p: those the lookup gives back, or those
// equal to `byte`.
SOLVE_TARGET_MANY inline std::uint64_t Looked(__m256i table, __m256i c0, __m256i c1) {
  return Mask(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, c0), c0)) |
         std::uint64_t{Mask(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, c1), c1))} << 32;
}
SOLVE_TARGET_MANY inline std::uint64_t Equal(__m256i byte, __m256i c0, __m256i c1) {
  return Mask(_mm256_cmpeq_epi8(c0, byte)) | std::uint64_t{Mask(_mm256_cmpeq_epi8(c1, byte))} << 32;
}

// The digits of two numbers, right-aligned by their align rows as in
// ShortPlainNumber, as groups of four: each 128-bit lane holds one number.
SOLVE_TARGET_MANY inline __m256i DigitGroups(const char* a, const char* b,
                                             const unsigned char* alignA,
                                             const unsigned char* alignB, const ManyConstants& v) {
  const __m256i d = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
  const __m256i align = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alignA))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(alignB)), 1);
  const __m256i digits = _mm256_shuffle_epi8(_mm256_sub_epi8(d, v.zero), align);
  return _mm256_madd_epi16(_mm256_maddubs_epi16(digits, v.pairs), v.fours);
}

// The places and parts of the words in ShortPlainNumbers' window, by word.
struct ManyWords {
  unsigned starting[9], ending[8], digitsAt[8], point[8], count[8], fraction[8], negative[8];
};

// The masks of ShortPlainNumbers' window.
struct ManyMasks {
  std::uint64_t runBytes, signs, points, minus;
};

// Word i of the window, whose start and end are the lowest bits of starts
// and ends (both then dropped): its parts into w, and whether
// ShortPlainNumbers takes it. Past the last word of the window the places
// are 64; they only need to stay inside the reads and tables, as nothing of
// them is kept.
SOLVE_TARGET_MANY __attribute__((always_inline)) inline unsigned ShapeWord(
    unsigned i, const ManyMasks& k, std::uint64_t& starts, std::uint64_t& ends, ManyWords& w) {
  const unsigned start = static_cast<unsigned>(_tzcnt_u64(starts));
  const unsigned end = static_cast<unsigned>(_tzcnt_u64(ends));
  w.starting[i] = start;
  w.ending[i] = end;
  starts = _blsr_u64(starts);
  ends = _blsr_u64(ends);
  w.negative[i] = static_cast<unsigned>((k.minus >> (start & 63)) & 1);
  const unsigned first = start + static_cast<unsigned>((k.signs >> (start & 63)) & 1);
  const std::uint64_t inRun =
      _bzhi_u64(~std::uint64_t{0}, end) & ~_bzhi_u64(~std::uint64_t{0}, first);
  const std::uint64_t runPoints = inRun & k.points;
  const unsigned pointCount = static_cast<unsigned>(_mm_popcnt_u64(runPoints));
  const unsigned length = end - first;  // digits and points, when end < 64
  // The point, or the end where there is none (no bit gives 64).
  const unsigned at = std::min(static_cast<unsigned>(_tzcnt_u64(runPoints)), end);
  w.count[i] = (length - pointCount) & 15;
  w.point[i] = (at - first) & 15;
  w.fraction[i] = (end - at - pointCount) & 15;
  w.digitsAt[i] = first & 63;
  return static_cast<unsigned>(end < 64) & static_cast<unsigned>((inRun & ~k.runBytes) == 0) &
         static_cast<unsigned>(pointCount <= 1) &
         static_cast<unsigned>(length - pointCount - 1 < 15);
}

// The first n (1 to 4) lanes of values into out[0, n), nothing past them:
// the lanes from the last one on go to its place, the last one last.
SOLVE_TARGET_MANY __attribute__((always_inline)) inline void StoreFirst(__m256d values, unsigned n,
                                                                        double* out) {
  if (n == 4) {
    _mm256_storeu_pd(out, values);
    return;
  }
  const unsigned last = n - 1;
  const __m128d high = _mm256_extractf128_pd(values, 1), low = _mm256_castpd256_pd128(values);
  _mm_storeh_pd(out + last, high);
  _mm_storel_pd(out + std::min(2u, last), high);
  _mm_storeh_pd(out + std::min(1u, last), low);
  _mm_storel_pd(out, low);
}

// The values of words g to g + 3 into out, the first n of them (1 to 4).
SOLVE_TARGET_MANY __attribute__((always_inline)) inline void StoreFour(const char* p,
                                                                       const ManyConstants& v,
                                                                       const ManyWords& s,
                                                                       unsigned g, unsigned n,
                                                                       double* out) {
  // Numbers 0 and 2 in one vector, 1 and 3 in the other: after the pack
  // their 64-bit lanes are in order.
  const auto row = [&s](unsigned i) { return &kAlign.rows[s.point[i]][s.count[i]]; };
  const __m256i halves = _mm256_madd_epi16(
      _mm256_packus_epi32(
          DigitGroups(p + s.digitsAt[g], p + s.digitsAt[g + 2], row(g), row(g + 2), v),
          DigitGroups(p + s.digitsAt[g + 1], p + s.digitsAt[g + 3], row(g + 1), row(g + 3), v)),
      v.eights);
  // Each lane: the first eight digits low, the last eight high.
  const __m256i w =
      _mm256_add_epi64(_mm256_mul_epu32(halves, v.hundredMillion), _mm256_srli_epi64(halves, 32));
  // w < 2^52 as a double, exactly: its bits below those of 2^52.
  const __m256d m = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(w, v.twoTo52)),
                                  _mm256_castsi256_pd(v.twoTo52));
  const auto scale = [&s](unsigned i) { return kSignedPowers[s.negative[i]][s.fraction[i]]; };
  const __m256d values =
      _mm256_div_pd(m, _mm256_setr_pd(scale(g), scale(g + 1), scale(g + 2), scale(g + 3)));
  StoreFirst(values, n, out);
}

// Up to eight short plain numbers one after another from p, as
// ShortPlainNumber takes them one at a time, but with at most 15 digits (so
// that w < 2^52) and each ended by white space inside the 64 bytes at p;
// the second four only where the first four end early in the window.
// Stores the first ones that qualify, `most` (4 or more) at most, in out and
// returns how many (none when the first does not); *next is the offset of
// the word after the last one taken (or of the white space after it, where
// the window shows no word). Reads 80 bytes from p.
//
// Why: one number at a time costs some hundred instructions and a long
// chain to its value; here the words' places come from masks of 64 bytes,
// the digits of four numbers are converted in one pair of vectors, and
// their scaling is one vector division by exact powers of ten, which rounds
// each lane exactly as ScaledValue does.
SOLVE_TARGET_MANY __attribute__((always_inline)) inline unsigned ShortPlainNumbers(
    const char* p, const ManyConstants& v, unsigned most, double* out, std::size_t* next) {
  const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const ManyMasks k{Looked(v.runBytes, c0, c1), Looked(v.signBytes, c0, c1), Equal(v.point, c0, c1),
                    Equal(v.minus, c0, c1)};
  const std::uint64_t spaces = Looked(v.spaceBytes, c0, c1);
  const std::uint64_t words = ~spaces;
  // p starts a word, so the first end found is its end.
  std::uint64_t starts = words & ~(words << 1);
  std::uint64_t ends = spaces & (words << 1);

  ManyWords s;
  unsigned valid = 0;
#pragma GCC unroll 4
  for (unsigned i = 0; i < 4; ++i) valid |= ShapeWord(i, k, starts, ends, s) << i;
  s.starting[4] = static_cast<unsigned>(_tzcnt_u64(starts));
  // Four short words fit in 40 bytes where four more may follow.
  unsigned taken;
  if (s.ending[3] >= 40) {
    taken = std::min(static_cast<unsigned>(std::countr_one(valid)), 4u);
    if (taken == 0) return 0;
    StoreFour(p, v, s, 0, taken, out);
  } else {
#pragma GCC unroll 4
    for (unsigned i = 4; i < 8; ++i) valid |= ShapeWord(i, k, starts, ends, s) << i;
    s.starting[8] = static_cast<unsigned>(_tzcnt_u64(starts));
    taken = std::min(static_cast<unsigned>(std::countr_one(valid)), most);
    if (taken == 0) return 0;
    StoreFour(p, v, s, 0, std::min(taken, 4u), out);
    if (taken > 4) StoreFour(p, v, s, 4, taken - 4, out + 4);
  }
  // The next word, or the white space after the last one taken.
  *next = s.starting[taken] < 64 ? s.starting[taken] : s.ending[taken - 1];
  return taken;
}

// ShortPlainNumbers for the first four words only, with *narrow telling
// whether four more may follow (the four end before byte 40). Kept apart
// from ShortPlainNumbers: words of ten bytes or more ("%.6f") read faster
// with its smaller state.
SOLVE_TARGET_MANY __attribute__((always_inline)) inline unsigned ShortPlainFour(
    const char* p, const ManyConstants& v, double* out, std::size_t* next, bool* narrow) {
  const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const std::uint64_t runBytes = Looked(v.runBytes, c0, c1);
  const std::uint64_t spaces = Looked(v.spaceBytes, c0, c1);
  const std::uint64_t signs = Looked(v.signBytes, c0, c1);
  const std::uint64_t points = Equal(v.point, c0, c1);
  const std::uint64_t minus = Equal(v.minus, c0, c1);
  const std::uint64_t words = ~spaces;
  // p starts a word, so the first end found is its end.
  std::uint64_t starts = words & ~(words << 1);
  std::uint64_t ends = spaces & (words << 1);

  unsigned valid = 0;
  unsigned starting[5], ending[4], digitsAt[4], point[4], count[4], fraction[4], negative[4];
#pragma GCC unroll 4
  for (unsigned i = 0; i < 4; ++i) {
    // Past the last word of the window the places are 64; they only need to
    // stay inside the reads and tables, as nothing of them is kept.
    const unsigned start = static_cast<unsigned>(_tzcnt_u64(starts));
    const unsigned end = static_cast<unsigned>(_tzcnt_u64(ends));
    starting[i] = start;
    ending[i] = end;
    starts = _blsr_u64(starts);
    ends = _blsr_u64(ends);
    negative[i] = static_cast<unsigned>((minus >> (start & 63)) & 1);
    const unsigned first = start + static_cast<unsigned>((signs >> (start & 63)) & 1);
    const std::uint64_t inRun =
        _bzhi_u64(~std::uint64_t{0}, end) & ~_bzhi_u64(~std::uint64_t{0}, first);
    const std::uint64_t runPoints = inRun & points;
    const unsigned pointCount = static_cast<unsigned>(_mm_popcnt_u64(runPoints));
    const unsigned length = end - first;  // digits and points, when end < 64
    const unsigned ok = static_cast<unsigned>(end < 64) &
                        static_cast<unsigned>((inRun & ~runBytes) == 0) &
                        static_cast<unsigned>(pointCount <= 1) &
                        static_cast<unsigned>(length - pointCount - 1 < 15);
    valid |= ok << i;
    // The point, or the end where there is none (no bit gives 64).
    const unsigned at = std::min(static_cast<unsigned>(_tzcnt_u64(runPoints)), end);
    count[i] = (length - pointCount) & 15;
    point[i] = (at - first) & 15;
    fraction[i] = (end - at - pointCount) & 15;
    digitsAt[i] = first & 63;
  }
  starting[4] = static_cast<unsigned>(_tzcnt_u64(starts));
  const unsigned taken = static_cast<unsigned>(std::countr_one(valid));
  if (taken == 0) return 0;

  // Numbers 0 and 2 in one vector, 1 and 3 in the other: after the pack
  // their 64-bit lanes are in order.
  const __m256i halves = _mm256_madd_epi16(
      _mm256_packus_epi32(
          DigitGroups(p + digitsAt[0], p + digitsAt[2], &kAlign.rows[point[0]][count[0]],
                      &kAlign.rows[point[2]][count[2]], v),
          DigitGroups(p + digitsAt[1], p + digitsAt[3], &kAlign.rows[point[1]][count[1]],
                      &kAlign.rows[point[3]][count[3]], v)),
      v.eights);
  // Each lane: the first eight digits low, the last eight high.
  const __m256i w =
      _mm256_add_epi64(_mm256_mul_epu32(halves, v.hundredMillion), _mm256_srli_epi64(halves, 32));
  // w < 2^52 as a double, exactly: its bits below those of 2^52.
  const __m256d m = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(w, v.twoTo52)),
                                  _mm256_castsi256_pd(v.twoTo52));
  const __m256d scale = _mm256_setr_pd(
      kSignedPowers[negative[0]][fraction[0]], kSignedPowers[negative[1]][fraction[1]],
      kSignedPowers[negative[2]][fraction[2]], kSignedPowers[negative[3]][fraction[3]]);
  const __m256d values = _mm256_div_pd(m, scale);
  StoreFirst(values, taken, out);
  // The next word, or the white space after the last one taken.
  *next = starting[taken] < 64 ? starting[taken] : ending[taken - 1];
  *narrow = ending[3] < 40;
  return taken;
}

// After ShortPlainNumbers took fewer than four numbers, this many short
// numbers go by ShortPlainNumber before it is tried again, twice as many
// after each miss in a row up to the most: where short numbers come one or
// two at a time among others, it costs more than it saves.
constexpr unsigned kManyWait = 16, kManyWaitMost = 1024;

// ShortPlainNumbers over text[pos, end) for as long as it takes four numbers
// or more and out has room for four more, from a number it takes: returns
// the offset where it stopped (a word it did not take, or the block's last
// bytes) and adds to *count the numbers stored. For words of eight bytes or
// so; ShortPlainRun hands over to it.
SOLVE_TARGET_MANY __attribute__((noinline)) std::size_t NarrowShortPlainRun(
    const char* text, std::size_t pos, std::size_t end, double* out, std::size_t room,
    std::size_t* count) {
  const ManyConstants v = MakeManyConstants();
  std::size_t n = *count;
  while (end - pos >= kManyWindow && room - n >= 4) {
    std::size_t next;
    const unsigned taken = ShortPlainNumbers(
        text + pos, v, static_cast<unsigned>(std::min<std::size_t>(room - n, 8)), out + n, &next);
    if (taken == 0) break;
    n += taken;
    pos += next;
    while (pos < end && IsNumberSpace(text[pos])) ++pos;
    // A word inside the window that is not taken is not short either.
    if (taken < 4) break;
  }
  *count = n;
  return pos;
}

// The same four numbers at a time, handing over to NarrowShortPlainRun
// where four words end early in the window. Functions of their own, so that
// their constants stay in registers instead of competing with the other
// paths', and the two do not crowd each other.
SOLVE_TARGET_MANY __attribute__((noinline)) std::size_t ShortPlainRun(const char* text,
                                                                      std::size_t pos,
                                                                      std::size_t end, double* out,
                                                                      std::size_t room,
                                                                      std::size_t* count) {
  const ManyConstants v = MakeManyConstants();
  std::size_t n = *count;
  while (end - pos >= kManyWindow && room - n >= 4) {
    std::size_t next;
    bool narrow;
    const unsigned taken = ShortPlainFour(text + pos, v, out + n, &next, &narrow);
    if (taken == 0) break;
    n += taken;
    pos += next;
    while (pos < end && IsNumberSpace(text[pos])) ++pos;
    if (taken < 4) break;
    if (narrow) {
      *count = n;
      return NarrowShortPlainRun(text, pos, end, out, room, count);
    }
  }
  *count = n;
  return pos;
}

// The last k bytes of eight (first byte lowest), for k = 0..8.
constexpr std::uint64_t kLastBytes[] = {0,
                                        0xFF00000000000000ULL,
                                        0xFFFF000000000000ULL,
                                        0xFFFFFF0000000000ULL,
                                        0xFFFFFFFF00000000ULL,
                                        0xFFFFFFFFFF000000ULL,
                                        0xFFFFFFFFFFFF0000ULL,
                                        0xFFFFFFFFFFFFFF00ULL,
                                        0xFFFFFFFFFFFFFFFFULL};

// Shuffle controls that keep the last k lanes of 16 bytes in place and make
// the others zero, by k.
struct KeepTable {
  alignas(16) unsigned char rows[17][16];
};

constexpr KeepTable MakeKeepTable() {
  KeepTable t{};
  for (int k = 0; k <= 16; ++k)
    for (int j = 0; j < 16; ++j) t.rows[k][j] = static_cast<unsigned char>(j >= 16 - k ? j : 0x80);
  return t;
}

constexpr KeepTable kKeepLast = MakeKeepTable();

// The constant vectors of the long path: Constants' digit ones, twice.
struct LongConstants {
  __m256i zero, pairs, fours, eights;
};

SOLVE_TARGET_AVX2 inline LongConstants MakeLongConstants(const Constants& k) {
  LongConstants c{_mm256_broadcastsi128_si256(k.zero), _mm256_broadcastsi128_si256(k.pairs),
                  _mm256_broadcastsi128_si256(k.fours), _mm256_broadcastsi128_si256(k.eights)};
  __asm__("" : "+x"(c.zero), "+x"(c.pairs), "+x"(c.fours), "+x"(c.eights));
  return c;
}

// A long number read but not yet rounded: w * 10^q, the sign, and where it
// goes and came from.
struct LongDigits {
  std::uint64_t w;
  int q;
  bool negative;
  bool exponent;  // written with an exponent (set by PlainNumber only)
  std::size_t index, pos;
};

// The long plain number at p: an optional sign, at most eight digits, an
// optional point and more digits, 19 digits at most in all, an optional
// exponent of one to three digits, and white space right after it. The
// form that full-precision writers use ("-1.2345678901234567e+02",
// "1.999904759107019634e+03"). Reads up to 24 bytes before p and 32 from
// p. Sets *digits (w, q and the sign; RoundLongNumbers rounds them) and
// *next as ShortPlainNumber does; false for anything else.
//
// Why: the scalar path branches on every part of such a number and on every
// eight digits; here the whole shape comes from one classification, the
// digits from one vector whatever their count, and the rounding, later,
// from one 128-bit product (fast_float's Eisel-Lemire step).
SOLVE_TARGET_AVX2 __attribute__((always_inline)) inline bool LongPlainNumber(
    const char* p, const Window& s, const LongConstants& k, LongDigits* digits, std::size_t* next) {
  const std::uint32_t spaces = s.spaces;
  const bool negative = s.negative;
  const unsigned sign = s.sign, run = s.run, pointCount = s.pointCount;
  const std::uint64_t runPoints = s.runPoints;
  const unsigned whole = pointCount != 0 ? static_cast<unsigned>(std::countr_zero(runPoints)) : run;
  const unsigned fraction = run - whole - pointCount;
  // Leading zeros count here, so "0.000123..." with many digits goes to
  // the scalar rules, which skip them.
  if (pointCount > 1 || whole > 8 || whole + fraction == 0 || whole + fraction > 19) return false;
  // The number's own bytes are no white space, so it ends at the window's
  // first white space or is not plain. Taking the end from the white space
  // alone lets the next number start before this one's exponent is read.
  const unsigned stop = static_cast<unsigned>(std::countr_zero(spaces | (std::uint32_t{1} << 31)));
  const unsigned mantissaEnd = sign + run;
  int exponent = 0;
  if (stop != mantissaEnd) {
    // An exponent letter, an optional sign, and one to three digits up to
    // the white space. With run <= 20, stop <= 26: inside the window and
    // below the run limit.
    const char letter = p[mantissaEnd], after = p[mantissaEnd + 1];
    const bool minus = after == '-';
    const unsigned count = stop - mantissaEnd - 1 - (minus || after == '+' ? 1 : 0);
    if ((letter | 0x20) != 'e' || count - 1 > 2) return false;
    // The digits are the last `count` of the eight bytes that end at stop:
    // as values, none above 9.
    std::uint64_t v;
    std::memcpy(&v, p + stop - 8, 8);
    const std::uint64_t x = (v ^ 0x3030303030303030ULL) & kLastBytes[count];
    if ((((x + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL) != 0) return false;
    const unsigned d = static_cast<unsigned>(x >> 40);  // three digits, first lowest
    const int magnitude = static_cast<int>((d & 0xFF) * 100 + ((d >> 8) & 0xFF) * 10 + (d >> 16));
    exponent = minus ? -magnitude : magnitude;
  }

  // One vector converts all the digits: its low half the last (up to) 16
  // fraction digits, from the 16 bytes that end the run; its high half the
  // whole part and the fraction digits before those (at most eight in all:
  // whole + high <= 3 where high > 0), right-aligned with the point taken
  // out as in ShortPlainNumber.
  const char* first = p + sign;
  const unsigned low = fraction < 16 ? fraction : 16;
  const unsigned high = fraction - low;
  const __m256i bytes = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + run - 16))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(first)), 1);
  const __m256i control = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kKeepLast.rows[low]))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kAlign.rows[whole][whole + high])), 1);
  const __m256i d = _mm256_shuffle_epi8(_mm256_sub_epi8(bytes, k.zero), control);
  const __m256i d4 = _mm256_madd_epi16(_mm256_maddubs_epi16(d, k.pairs), k.fours);
  // Per half: the first eight digits, then the last eight.
  const __m256i d8 = _mm256_madd_epi16(_mm256_packus_epi32(d4, d4), k.eights);
  const __m128i lowHalf = _mm256_castsi256_si128(d8);
  const std::uint64_t lowPart =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(lowHalf))) *
          100000000 +
      static_cast<std::uint32_t>(_mm_extract_epi32(lowHalf, 1));
  const std::uint64_t highPart = static_cast<std::uint32_t>(_mm256_extract_epi32(d8, 5));
  digits->w = highPart * kTens[low] + lowPart;
  digits->q = exponent - static_cast<int>(fraction);
  digits->negative = negative;
  *next = stop + static_cast<unsigned>(std::countr_zero(~(std::uint64_t{spaces} >> stop)));
  return true;
}

// fast_float's compute_float (its Eisel-Lemire step), step for step, with
// the one branch on the data, whether the first 128-bit product leaves the
// result open, made a select. A double printed with 19 digits lies so close
// to the double that its bits below the mantissa are all ones half the time,
// so half of such numbers take the second product, and the branch was
// mispredicted about as often.
__attribute__((always_inline, target("bmi2,lzcnt"))) inline fast_float::adjusted_mantissa
ComputeFloat(std::int64_t q, std::uint64_t w) {
  using binary = fast_float::binary_format<double>;
  fast_float::adjusted_mantissa answer;
  if (w == 0 || q < binary::smallest_power_of_ten()) {
    answer.power2 = 0;
    answer.mantissa = 0;
    return answer;
  }
  if (q > binary::largest_power_of_ten()) {
    answer.power2 = binary::infinite_power();
    answer.mantissa = 0;
    return answer;
  }
  const int lz = std::countl_zero(w);
  w <<= lz;
  const int index = 2 * static_cast<int>(q - fast_float::powers::smallest_power_of_five);
  const fast_float::value128 first =
      fast_float::full_multiplication(w, fast_float::powers::power_of_five_128[index]);
  const fast_float::value128 second =
      fast_float::full_multiplication(w, fast_float::powers::power_of_five_128[index + 1]);
  constexpr std::uint64_t kPrecisionMask =
      ~std::uint64_t{0} >> (binary::mantissa_explicit_bits() + 3);
  // All ones where the second product counts, else zero.
  const std::uint64_t refine =
      std::uint64_t{0} -
      static_cast<std::uint64_t>((first.high & kPrecisionMask) == kPrecisionMask);
  fast_float::value128 product;
  product.low = first.low + (second.high & refine);
  product.high = first.high + static_cast<std::uint64_t>(product.low < first.low);
  if (product.low == ~std::uint64_t{0}) {
    const bool insideSafeExponent = q >= -27 && q <= 55;
    if (!insideSafeExponent) return fast_float::compute_error_scaled<binary>(q, product.high, lz);
  }
  const int upperbit = static_cast<int>(product.high >> 63);
  const int shift = upperbit + 64 - binary::mantissa_explicit_bits() - 3;
  answer.mantissa = product.high >> shift;
  answer.power2 =
      static_cast<std::int32_t>(fast_float::detail::power(static_cast<std::int32_t>(q)) + upperbit -
                                lz - binary::minimum_exponent());
  if (answer.power2 <= 0) {
    if (-answer.power2 + 1 >= 64) {
      answer.power2 = 0;
      answer.mantissa = 0;
      return answer;
    }
    answer.mantissa >>= -answer.power2 + 1;
    answer.mantissa += (answer.mantissa & 1);
    answer.mantissa >>= 1;
    answer.power2 =
        (answer.mantissa < (std::uint64_t{1} << binary::mantissa_explicit_bits())) ? 0 : 1;
    return answer;
  }
  if (product.low <= 1 && q >= binary::min_exponent_round_to_even() &&
      q <= binary::max_exponent_round_to_even() && (answer.mantissa & 3) == 1) {
    if ((answer.mantissa << shift) == product.high) answer.mantissa &= ~std::uint64_t{1};
  }
  answer.mantissa += (answer.mantissa & 1);
  answer.mantissa >>= 1;
  if (answer.mantissa >= (std::uint64_t{2} << binary::mantissa_explicit_bits())) {
    answer.mantissa = std::uint64_t{1} << binary::mantissa_explicit_bits();
    answer.power2++;
  }
  answer.mantissa &= ~(std::uint64_t{1} << binary::mantissa_explicit_bits());
  if (answer.power2 >= binary::infinite_power()) {
    answer.power2 = binary::infinite_power();
    answer.mantissa = 0;
  }
  return answer;
}

// One long number's value by ComputeFloat; one the fast algorithm cannot
// decide is read again by the scalar rules.
__attribute__((always_inline, target("bmi2,lzcnt"))) inline double RoundLong(const LongDigits& d,
                                                                             const char* text,
                                                                             std::size_t end) {
  const fast_float::adjusted_mantissa am = ComputeFloat(d.q, d.w);
  if (am.power2 < 0) [[unlikely]]
    return ParseOne(text + d.pos, end - d.pos).value;
  // The sign as a bit, as in ScaledValue: given to to_float, it became a
  // branch, mispredicted on mixed signs.
  double value;
  fast_float::to_float(false, am, value);
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) |
                               (std::uint64_t{d.negative} << 63));
}

// Rounds the long numbers read so far into their places. Out of line,
// so that its registers do not crowd the block loop's; LZCNT makes the
// normalization one instruction.
__attribute__((noinline, target("avx2,bmi,bmi2,lzcnt"))) void RoundLongNumbers(
    const LongDigits* pending, unsigned n, const char* text, std::size_t end, double* out) {
  for (unsigned i = 0; i < n; ++i) {
    const LongDigits& d = pending[i];
    // Every w, also those the one-operation path could take: where some
    // numbers of a form drop trailing zeros, the choice between the two
    // would be a branch on the data.
    out[d.index] = RoundLong(d, text, end);
  }
}

// Long numbers are rounded in batches: one number's rounding is a long
// chain of dependent steps, and done right away it fills the reorder window
// that the next numbers' shapes would use.
constexpr unsigned kLongBatch = 32;

// 10^q and 1 for q >= 0, 1 and 10^-q below, by q + 22: w * times / over is
// w * 10^q in one correctly rounded operation (the other one is exact).
struct QuickScales {
  double times[45], over[45];
};

constexpr QuickScales MakeQuickScales() {
  QuickScales t{};
  for (int q = -22; q <= 22; ++q) {
    t.times[q + 22] = q >= 0 ? kPowers[q] : 1.0;
    t.over[q + 22] = q >= 0 ? 1.0 : kPowers[-q];
  }
  return t;
}

constexpr QuickScales kQuickScales = MakeQuickScales();

// RoundLongNumbers for a batch of PlainNumber's, pending[i] into out[i]:
// those of w <= 2^53 and |q| <= 22 by one correctly rounded operation, as
// ScaledValue does, the others by ComputeFloat. The two kinds are first
// sorted into lists with no branch, since interleaved they alternate at
// random. Returns how many were written with an exponent.
__attribute__((noinline, target("avx2,bmi,bmi2,lzcnt"))) unsigned RoundPlainNumbers(
    const LongDigits* pending, unsigned n, const char* text, std::size_t end, double* out) {
  unsigned quick[kLongBatch], other[kLongBatch];
  unsigned quickCount = 0, otherCount = 0, exponents = 0;
  for (unsigned i = 0; i < n; ++i) {
    const LongDigits& d = pending[i];
    exponents += d.exponent;
    const unsigned isQuick =
        (d.w <= (std::uint64_t{1} << 53)) & (static_cast<unsigned>(d.q + 22) <= 44);
    quick[quickCount] = i;
    other[otherCount] = i;
    quickCount += isQuick;
    otherCount += isQuick ^ 1;
  }
  for (unsigned j = 0; j < quickCount; ++j) {
    const LongDigits& d = pending[quick[j]];
    const double value = static_cast<double>(static_cast<std::int64_t>(d.w)) *
                         kQuickScales.times[d.q + 22] / kQuickScales.over[d.q + 22];
    out[quick[j]] = std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) |
                                          (std::uint64_t{d.negative} << 63));
  }
  for (unsigned j = 0; j < otherCount; ++j) {
    const unsigned i = other[j];
    const LongDigits& d = pending[i];
    out[i] = RoundLong(d, text, end);
  }
  return exponents;
}

// Where LongPlainRun or PlainRun stopped and how many numbers out holds
// then; `alike` where PlainRun stopped at a run of numbers of one shape.
struct LongRunEnd {
  std::size_t pos, count;
  bool alike;
};

// The long numbers of a block not yet rounded, and the long path's
// constants, kept by the block's loop so that a long number among short
// ones costs no rounding call and no constants of its own.
struct LongBatch {
  LongConstants k;
  unsigned count;
  LongDigits pending[kLongBatch];
};

// LongPlainNumber over text[pos, end) from the number whose window is
// `shape`, for as long as it takes them, out has room and no run of up to
// 16 digits and points comes (which the short paths take), with `count`
// numbers stored before. The numbers wait in `batch` to be rounded. A
// function of its own, so that the short paths' loop keeps its registers.
SOLVE_TARGET_AVX2 __attribute__((noinline)) LongRunEnd LongPlainRun(
    const char* text, std::size_t pos, std::size_t end, Window shape, double* out, std::size_t room,
    std::size_t count, const Constants& k, LongBatch& batch) {
  for (;;) {
    std::size_t next;
    LongDigits& d = batch.pending[batch.count];
    if (!LongPlainNumber(text + pos, shape, batch.k, &d, &next)) break;
    d.index = count++;
    d.pos = pos;
    pos += next;
    if (++batch.count == kLongBatch) {
      RoundLongNumbers(batch.pending, batch.count, text, end, out);
      batch.count = 0;
    }
    while (pos < end && IsNumberSpace(text[pos])) ++pos;
    if (end - pos < kWindow || count == room) break;
    shape = Classify(text + pos, k);
    // Runs of up to 16 are the short paths' to try first.
    if (shape.run <= 16) break;
  }
  return LongRunEnd{pos, count, false};
}

// 32 bytes 0xFF, then 32 zero bytes: the 32 bytes loaded at kOnesThenZeros
// + i are 0xFF exactly below place 32 - i, for i = 0..32.
alignas(64) constexpr unsigned char kOnesThenZeros[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// PlainNumber reads this many bytes before the number.
constexpr std::size_t kPlainBefore = 33;

// The plain number at p, of any of the shapes writers give: an optional
// sign, digits with at most one point, at most 19 of them from the first
// nonzero one on, an optional exponent of one to three digits, and white
// space right after it, 27 characters at most. Sets *digits (w, q and the
// sign; RoundPlainNumbers rounds them) and *next as ShortPlainNumber does;
// false for anything else.
// Reads kPlainBefore bytes before p and 32 from p.
//
// Why: where the shapes are interleaved ("%.17g" beside "%g" beside "%.0f"),
// a path per shape costs a mispredicted branch per number on which one it
// is. Here every shape takes the same steps, worked out whatever the shape
// with no branch on it: its parts from the masks of one window, the point
// taken out of the digits by a blend with the same bytes one place further
// on, the last 19 digit places converted in one vector whatever their
// count, the exponent as a value of one word.
SOLVE_TARGET_MANY __attribute__((always_inline)) inline bool PlainNumber(const char* p,
                                                                         const Constants& k,
                                                                         const LongConstants& c,
                                                                         LongDigits* digits,
                                                                         std::size_t* next) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const std::uint32_t runBytes =
      Mask(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(k.runBytes, bytes), bytes));
  const std::uint32_t spaces =
      Mask(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(k.spaceBytes, bytes), bytes));
  const std::uint32_t points = Mask(_mm256_cmpeq_epi8(bytes, k.point));
  // Inside the run only the digits 1 to 9 are above '0'.
  const std::uint32_t nonzero = Mask(_mm256_cmpgt_epi8(bytes, c.zero));
  const std::uint32_t digitBytes = runBytes & ~points;
  const unsigned first = static_cast<unsigned char>(p[0]);
  // Each part goes out as soon as it is known, which keeps fewer values in
  // registers.
  digits->negative = first == '-';
  // '+' and '-' are 0x2B and 0x2D.
  const unsigned sign = ((first - '+') & ~2u) == 0;
  // The 64-bit complement has ones above the window, so the count stops at 32.
  const unsigned run = static_cast<unsigned>(_tzcnt_u64(~(std::uint64_t{runBytes} >> sign)));
  const unsigned mantissaEnd = sign + run;
  // No sign is a point or a digit, so the run's are those below its end.
  const std::uint32_t runPoints = _bzhi_u32(points, mantissaEnd);
  const unsigned pointCount = static_cast<unsigned>(_mm_popcnt_u32(runPoints));
  const unsigned point = static_cast<unsigned>(_tzcnt_u64(runPoints));  // 64 for none
  const unsigned firstNonzero = static_cast<unsigned>(_tzcnt_u64(_bzhi_u32(nonzero, mantissaEnd)));
  // The number's own bytes are no white space, so it ends at the window's
  // first white space or is not plain.
  const unsigned stop = static_cast<unsigned>(_tzcnt_u32(spaces | (std::uint32_t{1} << 31)));
  *next = stop + static_cast<unsigned>(_tzcnt_u64(~(std::uint64_t{spaces} >> stop)));

  // The exponent: a letter, an optional sign, one to three digits up to
  // the white space, or nothing (stop == mantissaEnd). Its digits are the
  // last `count` of the eight bytes that end at stop.
  const unsigned hasExponent = stop != mantissaEnd;
  digits->exponent = hasExponent != 0;
  // A run that fills the window is refused below; its letter is read
  // inside the window all the same.
  const unsigned letter = static_cast<unsigned char>(p[mantissaEnd & 31]);
  const unsigned after = static_cast<unsigned char>(p[(mantissaEnd + 1) & 31]);
  const unsigned minus = after == '-';
  const unsigned from = mantissaEnd + 1 + (((after - '+') & ~2u) == 0);
  const unsigned count = stop - from;
  const unsigned exponentOk =
      ((letter | 0x20) == 'e') & (count - 1 <= 2) &
      (static_cast<unsigned>(_tzcnt_u64(~(std::uint64_t{digitBytes} >> (from & 31)))) >= count);
  const unsigned taken = count & (0u - (hasExponent & exponentOk));
  std::uint64_t v;
  std::memcpy(&v, p + stop - 8, 8);
  // The last `taken` bytes as digit values: three digits, first lowest.
  const unsigned d = static_cast<unsigned>(
      ((v ^ 0x3030303030303030ULL) & ~(~std::uint64_t{0} >> (8 * taken))) >> 40);
  const unsigned magnitude = (d & 0xFF) * 100 + ((d >> 8) & 0xFF) * 10 + (d >> 16);
  const int exponent = static_cast<int>((magnitude ^ (0u - minus)) + minus);

  // Nonzero digits after the first 19 digit places would be lost; a run of
  // no digits is no number; a second point ends the run early.
  // The first nonzero digit's place once the point is out: one later where
  // the point comes after it.
  const unsigned placeOfFirst = firstNonzero + ((firstNonzero < point) & (point < 32));
  const unsigned ok = (pointCount <= 1) & (run > pointCount) & (stop < kNumberRunLimit) &
                      (placeOfFirst + kKeptDigits >= mantissaEnd) &
                      ((hasExponent ^ 1) | exponentOk);

  // Byte j of the 32 that end the run, with the point taken out: from the
  // point back, each byte's left neighbour. Before the first digit (one
  // place later where there was a point) every byte is made zero.
  const char* end = p + mantissaEnd;
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 32));
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 33));
  // The bytes after the point; 32 where there is none.
  const unsigned fromPoint = std::min(mantissaEnd - 1 - point, 32u);
  const __m256i shifted =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kOnesThenZeros + fromPoint));
  const __m256i lead =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kOnesThenZeros + run - pointCount));
  const __m256i dv =
      _mm256_andnot_si256(lead, _mm256_sub_epi8(_mm256_blendv_epi8(here, before, shifted), c.zero));
  const __m256i d4 = _mm256_madd_epi16(_mm256_maddubs_epi16(dv, c.pairs), c.fours);
  // Per half: the first eight digit places, then the last eight. The high
  // half holds the last 16 places, the low half's second eight the three
  // before them.
  const __m256i d8 = _mm256_madd_epi16(_mm256_packus_epi32(d4, d4), c.eights);
  const __m128i last16 = _mm256_extracti128_si256(d8, 1);
  const std::uint64_t lowPart =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(last16))) *
          100000000 +
      static_cast<std::uint32_t>(_mm_extract_epi32(last16, 1));
  const std::uint64_t highPart =
      static_cast<std::uint32_t>(_mm_extract_epi32(_mm256_castsi256_si128(d8), 1));
  digits->w = highPart * 10000000000000000ULL + lowPart;
  const unsigned fraction = fromPoint & (0u - pointCount);
  digits->q = exponent - static_cast<int>(fraction);
  return ok != 0;
}

// LongPlainRun taking fewer numbers than this marks the shapes as mixed.
constexpr std::size_t kFewLong = 8;

// PlainNumber over text[pos, end) for as long as it takes them and out has
// room, with `count` numbers stored before; they are rounded in batches in
// `batch` (with those already there), all before it returns. It returns
// where 32 numbers in a row all have an exponent or all have none:
// LongPlainRun takes such runs faster. A function of its own, so that the
// short paths' loop keeps its registers.
SOLVE_TARGET_MANY __attribute__((noinline)) LongRunEnd PlainRun(const char* text, std::size_t pos,
                                                                std::size_t end, double* out,
                                                                std::size_t room, std::size_t count,
                                                                const Constants& k,
                                                                LongBatch& batch) {
  const Constants kk = k;
  const LongConstants c = batch.k;
  // The long path's numbers first, so that a batch's places in out follow
  // one another.
  if (batch.count != 0) {
    RoundLongNumbers(batch.pending, batch.count, text, end, out);
    batch.count = 0;
  }
  bool alike = false;
  while (end - pos >= kWindow && count != room) {
    // A batch with no call in the loop, so that its values stay in
    // registers, and the place as a pointer.
    const char* p = text + pos;
    const char* const lastWindow = text + end - kWindow;
    LongDigits* d = batch.pending;
    LongDigits* const full = d + std::min<std::size_t>(kLongBatch, room - count);
    bool stopped = false;
    do {
      std::size_t next;
      if (!PlainNumber(p, kk, c, d, &next)) {
        stopped = true;
        break;
      }
      d->pos = static_cast<std::size_t>(p - text);
      ++d;
      p += next;
      // White space up to the window's end may go on beyond it.
      if (next == kWindow)
        while (p < text + end && IsNumberSpace(*p)) ++p;
      if (p > lastWindow) {
        stopped = true;
        break;
      }
    } while (d != full);
    const unsigned taken = static_cast<unsigned>(d - batch.pending);
    pos = static_cast<std::size_t>(p - text);
    if (taken == 0) break;
    const unsigned exponents = RoundPlainNumbers(batch.pending, taken, text, end, out + count);
    count += taken;
    if (stopped) break;
    alike = taken == kLongBatch && (exponents == 0 || exponents == kLongBatch);
    if (alike) break;
  }
  return LongRunEnd{pos, count, alike};
}

SOLVE_TARGET_AVX2 NumberBlock ParseNumberBlockAvx2(const char* text, std::size_t pos,
                                                   std::size_t end, double* out, std::size_t room) {
  const Constants k = MakeConstants();
  std::size_t count = 0;
  unsigned wait = 0, backoff = kManyWait;
  LongBatch batch;
  batch.k = MakeLongConstants(k);
  batch.count = 0;
  bool failed = false, mixedShapes = false;
  for (;;) {
    while (pos < end && IsNumberSpace(text[pos])) ++pos;
    if (pos == end || count == room) break;
    if (end - pos >= kWindow) {
      double value;
      std::size_t next;
      // One classification for both paths: a long number costs no second one.
      const Window shape = Classify(text + pos, k);
      if (ShortPlainNumber(text + pos, shape, k, &value, &next)) {
        out[count++] = value;
        pos += next;
        // The short numbers after a short one, four at a time.
        if (wait != 0) {
          --wait;
        } else if (end - pos >= kManyWindow && room - count >= 4 && !IsNumberSpace(text[pos])) {
          const std::size_t before = count;
          pos = ShortPlainRun(text, pos, end, out, room, &count);
          // Each miss in a row waits twice as long.
          const bool missed = count - before < 4;
          wait = missed ? backoff : 0;
          backoff = missed ? std::min(2 * backoff, kManyWaitMost) : kManyWait;
        }
        continue;
      }
      if (pos >= kLongBefore) {
        LongRunEnd run{pos, count, false};
        if (!mixedShapes) {
          run = LongPlainRun(text, pos, end, shape, out, room, count, k, batch);
          // A few long numbers at a time among others: shapes that change.
          mixedShapes = run.count - count < kFewLong;
        }
        if (run.count == count && pos >= kPlainBefore) {
          run = PlainRun(text, pos, end, out, room, count, k, batch);
          mixedShapes = !run.alike;
        }
        if (run.count != count) {
          pos = run.pos;
          count = run.count;
          continue;
        }
      }
    }
    const ParsedNumber parsed = ParseOne(text + pos, end - pos);
    if (parsed.status != NumberStatus::kOk) {
      failed = true;
      break;
    }
    out[count++] = parsed.value;
    pos += parsed.length;
  }
  RoundLongNumbers(batch.pending, batch.count, text, end, out);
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

#ifdef SOLVE_NUMBER_AVX2
namespace {
// LZCNT's own CPUID bit: not every compiler's __builtin_cpu_supports has a name for it.
bool HasLzcnt() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(0x80000001u, &a, &b, &c, &d) != 0 && (c & bit_LZCNT) != 0;
}
}  // namespace
#endif

NumberBlock ParseNumberBlock(const char* text, std::size_t pos, std::size_t end, double* out,
                             std::size_t room) {
#ifdef SOLVE_NUMBER_AVX2
  // The rounding of long numbers also takes LZCNT, which comes with AVX2 on
  // the CPUs of both makers, as BMI1 and BMI2 do.
  static const bool hasAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                              __builtin_cpu_supports("bmi2") && HasLzcnt();
  if (hasAvx2) return ParseNumberBlockAvx2(text, pos, end, out, room);
#endif
  return ParseNumberBlockPortable(text, pos, end, out, room);
}

}  // namespace solve
