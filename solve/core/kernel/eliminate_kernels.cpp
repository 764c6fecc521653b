#include "solve/core/kernel/eliminate_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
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
                                             const double* qmax, std::size_t qmaxStride) {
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
        bound = (bound * std::fabs(d.y) * kSlack + qmax[row * qmaxStride]) * kSlack;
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

template <bool kReciprocal>
SOLVE_TARGET_AVX2 void ApplyStepsAvx2(double* seg, std::size_t width, const double* q,
                                      std::size_t qStride, const PendingStep* steps, int count,
                                      const QuotientBounds* bounds) {
  std::size_t k = 0;
  for (; k + 32 <= width; k += 32) {
    const double* qmax = bounds != nullptr ? bounds->max + k / 32 : nullptr;
    const std::size_t qmaxStride = bounds != nullptr ? bounds->stride : 0;
    ApplyToVectors<8, 3, kReciprocal>(seg + k, q + k, qStride, steps, count, qmax, qmaxStride);
  }
  // The rest in as few passes as it takes: each vector's steps form one
  // chain of dependent operations, so a pass of several vectors costs
  // hardly more than a pass of one.
  if (k + 16 <= width) {
    ApplyToVectors<4, 1, kReciprocal>(seg + k, q + k, qStride, steps, count, nullptr, 0);
    k += 16;
  }
  if (k + 8 <= width) {
    ApplyToVectors<2, 0, kReciprocal>(seg + k, q + k, qStride, steps, count, nullptr, 0);
    k += 8;
  }
  if (k + 4 <= width) {
    ApplyToVectors<1, 0, kReciprocal>(seg + k, q + k, qStride, steps, count, nullptr, 0);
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

void ApplySteps(Path path, double* seg, std::size_t width, const double* q, std::size_t qStride,
                const PendingStep* steps, int count, const QuotientBounds* bounds) {
  switch (path) {
    case Path::kPortable:
      return ApplyStepsPortable(seg, width, q, qStride, steps, count);
    case Path::kAvx2Divide:
      return ApplyStepsAvx2<false>(seg, width, q, qStride, steps, count, nullptr);
    case Path::kAvx2Reciprocal:
      return ApplyStepsAvx2<true>(seg, width, q, qStride, steps, count, bounds);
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
