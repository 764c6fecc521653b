#include "solve/core/kernel/eliminate_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "solve/core/kernel/reciprocal_division_avx2.h"

namespace solve::kernel {
namespace {

void ApplyStepsPortable(double* seg, std::size_t width, const double* q, std::size_t qStride,
                        const PendingStep* steps, int count) {
  for (int s = 0; s < count; ++s) {
    const double e = steps[s].divisor.e;
    const double* qs = q + static_cast<std::size_t>(steps[s].quotientRow) * qStride;
    for (std::size_t k = 0; k < width; ++k) seg[k] = seg[k] / e - qs[k];
  }
}

// Slack for rounding in the running bound: each step's bound is
// ((B * |y|) * (1 + 2^-50) + Q) * (1 + 2^-50), computed in round to nearest.
// With |1/e| <= |y| / (1 - u) and u = 2^-53, the four roundings of that
// expression and the two of the step itself, x/e and then - q, together stay
// below the 2 * 8u of slack, so B stays an upper bound of every |x|.
constexpr double kSlack = 0x1.0000000000004p0;

// V vectors of one row stay in registers through all the steps, so the row
// is loaded and stored once per block of steps; the V independent chains
// hide the latencies. With the reciprocal method the first D vectors still
// go through vdivpd: the divider is a unit of its own, so it works in
// parallel with the multiply-add pipes that carry the other V - D vectors.
//
// The guard lo <= |x| < hi is needed on those V - D vectors at every step.
// With bounds given, its upper half and the finiteness of x come from a
// running scalar bound B >= |x| (finite x at the start, finite quotients,
// and B < hi rule out overflow, so x stays finite), and only lo <= |x| is
// tested on the vectors, through their minimum.
template <int V, int D, bool kReciprocal>
SOLVE_TARGET_AVX2 inline void ApplyToVectors(double* seg, const double* q, std::size_t qStride,
                                             const PendingStep* steps, int count,
                                             const double* qmax, const double* qmaxLast,
                                             std::size_t qmaxStride) {
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  __m256d acc[V];
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) acc[v] = _mm256_loadu_pd(seg + 4 * v);
  double bound = 0.0;
  if (kReciprocal && qmax != nullptr) {
    __m256d top = _mm256_and_pd(acc[D], absMask);
    __m256d nan = _mm256_cmp_pd(top, top, _CMP_UNORD_Q);
#pragma GCC unroll 8
    for (int v = D + 1; v < V; ++v) {
      const __m256d mag = _mm256_and_pd(acc[v], absMask);
      nan = _mm256_or_pd(nan, _mm256_cmp_pd(mag, mag, _CMP_UNORD_Q));
      top = _mm256_max_pd(top, mag);
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, top);
    bound = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    if (_mm256_movemask_pd(nan) != 0) bound = std::numeric_limits<double>::infinity();
  }
  for (int s = 0; s < count; ++s) {
    const MarksteinDivisor& d = steps[s].divisor;
    const std::size_t row = static_cast<std::size_t>(steps[s].quotientRow);
    const double* qs = q + row * qStride;
    const __m256d e = _mm256_set1_pd(d.e);
    int divided = V;
    if constexpr (kReciprocal) {
      const __m256d lo = _mm256_set1_pd(d.lo);
      bool fast;
      if (qmax != nullptr) {
        __m256d least = _mm256_and_pd(acc[D], absMask);
#pragma GCC unroll 8
        for (int v = D + 1; v < V; ++v)
          least = _mm256_min_pd(least, _mm256_and_pd(acc[v], absMask));
        fast = bound < d.hi && _mm256_movemask_pd(_mm256_cmp_pd(least, lo, _CMP_GE_OQ)) == 0xf;
        const double qTop = std::max(qmax[row * qmaxStride], qmaxLast[row * qmaxStride]);
        bound = (bound * std::fabs(d.y) * kSlack + qTop) * kSlack;
      } else {
        const __m256d hi = _mm256_set1_pd(d.hi);
        __m256d ok = avx2::GuardMask(acc[D], lo, hi);
#pragma GCC unroll 8
        for (int v = D + 1; v < V; ++v) ok = _mm256_and_pd(ok, avx2::GuardMask(acc[v], lo, hi));
        fast = _mm256_movemask_pd(ok) == 0xf;
      }
      if (fast) {
        const __m256d y = _mm256_set1_pd(d.y);
#pragma GCC unroll 8
        for (int v = D; v < V; ++v)
          acc[v] =
              _mm256_sub_pd(avx2::ReciprocalQuotient(acc[v], e, y), _mm256_loadu_pd(qs + 4 * v));
        divided = D;
      }
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      if (v < divided)
        acc[v] = _mm256_sub_pd(_mm256_div_pd(acc[v], e), _mm256_loadu_pd(qs + 4 * v));
    }
  }
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) _mm256_storeu_pd(seg + 4 * v, acc[v]);
}

std::uint64_t Bits(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// clang-format off
// One step of vector `a` (an asm operand name) at byte `off` of the
// quotients: by division, the running minimum of |x|, by the reciprocal.
#define SOLVE_K12_DIVIDE(a, off)                  \
  "vdivpd %%ymm12, %[" a "], %[" a "]\n\t"       \
  "vsubpd " off "(%[qs]), %[" a "], %[" a "]\n\t"
#define SOLVE_K12_LEAST(a)                        \
  "vandpd %[mask], %[" a "], %%ymm14\n\t"        \
  "vminpd %%ymm14, %%ymm15, %%ymm15\n\t"
#define SOLVE_K12_RECIPROCAL(a, off)              \
  "vmulpd %%ymm13, %[" a "], %%ymm14\n\t"        \
  "vfnmadd231pd %%ymm12, %%ymm14, %[" a "]\n\t"  \
  "vfmadd231pd %%ymm13, %[" a "], %%ymm14\n\t"   \
  "vsubpd " off "(%[qs]), %%ymm14, %[" a "]\n\t"
// clang-format on

alignas(32) constexpr std::uint64_t kAbsMask[4] = {~0ULL >> 1, ~0ULL >> 1, ~0ULL >> 1, ~0ULL >> 1};

// The twelve vectors of one row's 48 columns.
struct Twelve {
  __m256d a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11;
};

// One step on twelve vectors: a0 .. a2 through vdivpd, a3 .. a11 through the
// reciprocal method when `upper` (0xf or 0) is set and every |x| of those is
// at least d.lo, else through vdivpd too. Twelve chains hide more of a
// step's latency than eight, but only if nothing else takes a vector
// register: the twelve, e, y, one temporary and the running minimum fill all
// sixteen, and the compiler spills them, hence the assembly.
SOLVE_TARGET_AVX2 inline void TwelveStep(Twelve& x, const MarksteinDivisor& d, const double* qs,
                                         unsigned upper) {
  asm("vbroadcastsd 0(%[d]), %%ymm12\n\t"
      "vbroadcastsd 8(%[d]), %%ymm13\n\t"
      SOLVE_K12_DIVIDE("a0", "0")
      SOLVE_K12_DIVIDE("a1", "32")
      SOLVE_K12_DIVIDE("a2", "64")
      "vandpd %[mask], %[a3], %%ymm15\n\t"
      SOLVE_K12_LEAST("a4")
      SOLVE_K12_LEAST("a5")
      SOLVE_K12_LEAST("a6")
      SOLVE_K12_LEAST("a7")
      SOLVE_K12_LEAST("a8")
      SOLVE_K12_LEAST("a9")
      SOLVE_K12_LEAST("a10")
      SOLVE_K12_LEAST("a11")
      "vbroadcastsd 16(%[d]), %%ymm14\n\t"
      "vcmppd $0x1d, %%ymm14, %%ymm15, %%ymm15\n\t"  // least >= lo, ordered
      "vmovmskpd %%ymm15, %%eax\n\t"
      "and %[upper], %%eax\n\t"
      "cmp $15, %%eax\n\t"
      "jne 1f\n\t"
      SOLVE_K12_RECIPROCAL("a3", "96")
      SOLVE_K12_RECIPROCAL("a4", "128")
      SOLVE_K12_RECIPROCAL("a5", "160")
      SOLVE_K12_RECIPROCAL("a6", "192")
      SOLVE_K12_RECIPROCAL("a7", "224")
      SOLVE_K12_RECIPROCAL("a8", "256")
      SOLVE_K12_RECIPROCAL("a9", "288")
      SOLVE_K12_RECIPROCAL("a10", "320")
      SOLVE_K12_RECIPROCAL("a11", "352")
      "jmp 2f\n"
      "1:\n\t"
      SOLVE_K12_DIVIDE("a3", "96")
      SOLVE_K12_DIVIDE("a4", "128")
      SOLVE_K12_DIVIDE("a5", "160")
      SOLVE_K12_DIVIDE("a6", "192")
      SOLVE_K12_DIVIDE("a7", "224")
      SOLVE_K12_DIVIDE("a8", "256")
      SOLVE_K12_DIVIDE("a9", "288")
      SOLVE_K12_DIVIDE("a10", "320")
      SOLVE_K12_DIVIDE("a11", "352")
      "2:"
      : [a0] "+x"(x.a0), [a1] "+x"(x.a1), [a2] "+x"(x.a2), [a3] "+x"(x.a3), [a4] "+x"(x.a4),
        [a5] "+x"(x.a5), [a6] "+x"(x.a6), [a7] "+x"(x.a7), [a8] "+x"(x.a8), [a9] "+x"(x.a9),
        [a10] "+x"(x.a10), [a11] "+x"(x.a11)
      : [d] "r"(&d), [qs] "r"(qs), [mask] "m"(kAbsMask), [upper] "r"(upper)
      : "xmm12", "xmm13", "xmm14", "xmm15", "eax", "cc", "memory");
}

static_assert(offsetof(MarksteinDivisor, e) == 0 && offsetof(MarksteinDivisor, y) == 8 &&
              offsetof(MarksteinDivisor, lo) == 16);

// The exponent field of y = RN(1 / e): 2^E <= |y| < 2^(E+1) with E = field - 1023.
inline std::int64_t FieldOfY(const MarksteinDivisor& d) {
  return static_cast<std::int64_t>((Bits(d.y) >> 52) & 0x7ff);
}

// b with |v| < 2^b for every v < 2^(field - 1022) such as the largest |x| or
// |q| (not negative, so their bits order as integers); inf and NaN give 1025.
inline std::int64_t PowerAbove(std::uint64_t magnitudeBits) {
  return static_cast<std::int64_t>(magnitudeBits >> 52) - 1022;
}

SOLVE_TARGET_AVX2 inline __m256i ExponentField(__m256d v) {
  return _mm256_and_si256(_mm256_castpd_si256(v), _mm256_set1_epi64x(0x7ff0000000000000LL));
}

// Twelve vectors (48 columns) of one row through all the steps. The guard's
// upper half comes from a bound |x| <= 2^b kept as an integer:
//
//   x finite and |x| <= 2^b while b <= 1023. With y = RN(1 / e) in
//   [2^E, 2^(E+1)), |1/e| <= 2^(E+1) and |q| <= 2^c, so
//   |RN(RN(x / e) - q)| <= 2^(max(b + E + 1, c) + 1) as long as that is at
//   most 2^1023 (RN is monotonic and powers of two are exact). A larger b
//   may hide an overflow, so it is never lowered again.
//
// |x| < hi = 2^(1020 - E) (x finite, where hi is infinite) then holds when
// b <= min(1019 - E, 1023); lo <= |x| is tested on the vectors through their
// minimum, which is finite while b is trusted. A divisor the method cannot
// use has lo = +inf, which no finite minimum reaches.
//
// With a bound 2^C on all the quotients and M = max(b0, C), b at step s is
// at most M + S_s, S_s the sum over the steps before s of max(E + 1, 0) + 1:
// max(M + S_s + E + 1, C) + 1 <= M + S_s + max(E + 1, 0) + 1. So when
// M + growth <= limit (SummarizeSteps), every step is admitted at once and
// the loop carries no bound; otherwise b is followed step by step.
// The segment's quotient bounds are chunks `first` and `last` of `bounds`.
SOLVE_TARGET_AVX2 void ApplyTwelve(double* seg, const double* q, std::size_t qStride,
                                   const PendingStep* steps, int count,
                                   const QuotientBounds& bounds, std::size_t first,
                                   std::size_t last, const StepGrowth* growth) {
  Twelve x{_mm256_loadu_pd(seg),      _mm256_loadu_pd(seg + 4),  _mm256_loadu_pd(seg + 8),
           _mm256_loadu_pd(seg + 12), _mm256_loadu_pd(seg + 16), _mm256_loadu_pd(seg + 20),
           _mm256_loadu_pd(seg + 24), _mm256_loadu_pd(seg + 28), _mm256_loadu_pd(seg + 32),
           _mm256_loadu_pd(seg + 36), _mm256_loadu_pd(seg + 40), _mm256_loadu_pd(seg + 44)};
  // The largest exponent field, the field of the largest |x|: the fields
  // alone (zero low halves) order as 32-bit integers.
  __m256i f = ExponentField(x.a0);
  for (__m256d v : {x.a1, x.a2, x.a3, x.a4, x.a5, x.a6, x.a7, x.a8, x.a9, x.a10, x.a11})
    f = _mm256_max_epu32(f, ExponentField(v));
  __m128i h = _mm_max_epu32(_mm256_castsi256_si128(f), _mm256_extracti128_si256(f, 1));
  h = _mm_max_epu32(h, _mm_unpackhi_epi64(h, h));
  std::int64_t b = PowerAbove(static_cast<std::uint64_t>(_mm_cvtsi128_si64(h)));
  bool once = false;
  if (growth != nullptr && bounds.columnMax != nullptr) {
    const std::int64_t c =
        PowerAbove(std::max(Bits(bounds.columnMax[first]), Bits(bounds.columnMax[last])));
    once = std::max(b, c) + growth->growth <= growth->limit;
  }
  const double* qmax = bounds.max + first;
  const double* qmaxLast = bounds.max + last;
  const std::size_t qmaxStride = bounds.stride;
  if (once) {
    for (int s = 0; s < count; ++s)
      TwelveStep(x, steps[s].divisor, q + static_cast<std::size_t>(steps[s].quotientRow) * qStride,
                 0xf);
  } else {
    for (int s = 0; s < count; ++s) {
      const MarksteinDivisor& d = steps[s].divisor;
      const std::size_t row = static_cast<std::size_t>(steps[s].quotientRow);
      const std::int64_t fieldY = FieldOfY(d);
      const unsigned upper = b <= std::min<std::int64_t>(2042 - fieldY, 1023) ? 0xf : 0;
      const std::int64_t c =
          PowerAbove(std::max(Bits(qmax[row * qmaxStride]), Bits(qmaxLast[row * qmaxStride])));
      const std::int64_t next = std::max(b + fieldY - 1022, c) + 1;
      b = b > 1023 ? b : next;
      TwelveStep(x, d, q + row * qStride, upper);
    }
  }
  _mm256_storeu_pd(seg, x.a0);
  _mm256_storeu_pd(seg + 4, x.a1);
  _mm256_storeu_pd(seg + 8, x.a2);
  _mm256_storeu_pd(seg + 12, x.a3);
  _mm256_storeu_pd(seg + 16, x.a4);
  _mm256_storeu_pd(seg + 20, x.a5);
  _mm256_storeu_pd(seg + 24, x.a6);
  _mm256_storeu_pd(seg + 28, x.a7);
  _mm256_storeu_pd(seg + 32, x.a8);
  _mm256_storeu_pd(seg + 36, x.a9);
  _mm256_storeu_pd(seg + 40, x.a10);
  _mm256_storeu_pd(seg + 44, x.a11);
}

#undef SOLVE_K12_DIVIDE
#undef SOLVE_K12_LEAST
#undef SOLVE_K12_RECIPROCAL

template <bool kReciprocal>
SOLVE_TARGET_AVX2 void ApplyStepsAvx2(double* seg, std::size_t width, const double* q,
                                      std::size_t qStride, const PendingStep* steps, int count,
                                      const QuotientBounds* bounds, const StepGrowth* growth) {
  std::size_t k = 0;
  // A pass at column k has the bounds of the chunks its first and last
  // columns fall in (passes start at multiples of 16, so at most two).
  const auto chunk = [&](std::size_t column) { return (bounds->offset + column) / 32; };
  if (kReciprocal && bounds != nullptr) {
    for (; k + 48 <= width; k += 48)
      ApplyTwelve(seg + k, q + k, qStride, steps, count, *bounds, chunk(k), chunk(k + 47), growth);
  }
  for (; k + 32 <= width; k += 32) {
    if (bounds != nullptr)
      ApplyToVectors<8, 3, kReciprocal>(seg + k, q + k, qStride, steps, count,
                                        bounds->max + chunk(k), bounds->max + chunk(k + 31),
                                        bounds->stride);
    else
      ApplyToVectors<8, 3, kReciprocal>(seg + k, q + k, qStride, steps, count, nullptr, nullptr, 0);
  }
  // The rest in as few passes as it takes: each vector's steps form one
  // chain of dependent operations, so a pass of several vectors costs
  // hardly more than a pass of one.
  if (k + 16 <= width) {
    ApplyToVectors<4, 1, kReciprocal>(seg + k, q + k, qStride, steps, count, nullptr, nullptr, 0);
    k += 16;
  }
  if (k + 8 <= width) {
    ApplyToVectors<2, 0, kReciprocal>(seg + k, q + k, qStride, steps, count, nullptr, nullptr, 0);
    k += 8;
  }
  if (k + 4 <= width) {
    ApplyToVectors<1, 0, kReciprocal>(seg + k, q + k, qStride, steps, count, nullptr, nullptr, 0);
    k += 4;
  }
  // Scalar division is correctly rounded too, so the tail needs no guard.
  if (k < width) ApplyStepsPortable(seg + k, width - k, q + k, qStride, steps, count);
}

SOLVE_TARGET_AVX2 void DivideRowAvx2(const double* row, std::size_t width,
                                     const MarksteinDivisor& d, double* out, bool reciprocal) {
  if (reciprocal) {
    MarksteinDivideAll(row, width, d, out);
    return;
  }
  const __m256d e = _mm256_set1_pd(d.e);
  std::size_t k = 0;
  for (; k + 4 <= width; k += 4)
    _mm256_storeu_pd(out + k, _mm256_div_pd(_mm256_loadu_pd(row + k), e));
  for (; k < width; ++k) out[k] = row[k] / d.e;
}

}  // namespace

StepGrowth SummarizeSteps(const PendingStep* steps, int count) {
  StepGrowth g{0, 1023};
  for (int s = 0; s < count; ++s) {
    const std::int64_t field = FieldOfY(steps[s].divisor);
    g.growth += std::max<std::int64_t>(field - 1022, 0) + 1;
    g.limit = std::min<std::int64_t>(g.limit, 2042 - field);
  }
  return g;
}

void ApplySteps(Path path, double* seg, std::size_t width, const double* q, std::size_t qStride,
                const PendingStep* steps, int count, const QuotientBounds* bounds,
                const StepGrowth* growth) {
  switch (path) {
    case Path::kPortable:
      return ApplyStepsPortable(seg, width, q, qStride, steps, count);
    case Path::kAvx2Divide:
      return ApplyStepsAvx2<false>(seg, width, q, qStride, steps, count, nullptr, nullptr);
    case Path::kAvx2Reciprocal:
      return ApplyStepsAvx2<true>(seg, width, q, qStride, steps, count, bounds, growth);
  }
}

double MaxMagnitude(const double* values, std::size_t count) {
  double top = 0.0;
  for (std::size_t k = 0; k < count; ++k) {
    const double mag = std::fabs(values[k]);
    if (!(mag <= top)) top = std::isfinite(mag) ? mag : std::numeric_limits<double>::infinity();
  }
  return top;
}

void DivideRow(Path path, const double* row, std::size_t width, const MarksteinDivisor& d,
               double* out) {
  if (path == Path::kPortable) {
    for (std::size_t k = 0; k < width; ++k) out[k] = row[k] / d.e;
    return;
  }
  DivideRowAvx2(row, width, d, out, path == Path::kAvx2Reciprocal);
}

}  // namespace solve::kernel
