#include "solve/core/eliminate_kernels.h"

#include <immintrin.h>

#include "solve/core/markstein_avx2.h"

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

// V vectors of one row stay in registers through all the steps, so the row
// is loaded and stored once per block of steps; the V independent chains
// hide the latencies. With the reciprocal method the first D vectors still
// go through vdivpd: the divider is a unit of its own, so it works in
// parallel with the multiply-add pipes that carry the other V - D vectors.
template <int V, int D, bool kReciprocal>
SOLVE_TARGET_AVX2 inline void ApplyToVectors(double* seg, const double* q, std::size_t qStride,
                                             const PendingStep* steps, int count) {
  __m256d acc[V];
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) acc[v] = _mm256_loadu_pd(seg + 4 * v);
  for (int s = 0; s < count; ++s) {
    const MarksteinDivisor& d = steps[s].divisor;
    const double* qs = q + static_cast<std::size_t>(steps[s].quotientRow) * qStride;
    const __m256d e = _mm256_set1_pd(d.e);
    int divided = V;
    if constexpr (kReciprocal) {
      const __m256d lo = _mm256_set1_pd(d.lo), hi = _mm256_set1_pd(d.hi);
      __m256d ok = avx2::GuardMask(acc[D], lo, hi);
#pragma GCC unroll 8
      for (int v = D + 1; v < V; ++v) ok = _mm256_and_pd(ok, avx2::GuardMask(acc[v], lo, hi));
      if (_mm256_movemask_pd(ok) == 0xf) {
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
                                      std::size_t qStride, const PendingStep* steps, int count) {
  std::size_t k = 0;
  for (; k + 32 <= width; k += 32)
    ApplyToVectors<8, 3, kReciprocal>(seg + k, q + k, qStride, steps, count);
  for (; k + 4 <= width; k += 4)
    ApplyToVectors<1, 0, kReciprocal>(seg + k, q + k, qStride, steps, count);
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
                const PendingStep* steps, int count) {
  switch (path) {
    case Path::kPortable:
      return ApplyStepsPortable(seg, width, q, qStride, steps, count);
    case Path::kAvx2Divide:
      return ApplyStepsAvx2<false>(seg, width, q, qStride, steps, count);
    case Path::kAvx2Reciprocal:
      return ApplyStepsAvx2<true>(seg, width, q, qStride, steps, count);
  }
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
