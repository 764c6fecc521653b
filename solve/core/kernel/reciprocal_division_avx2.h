// AVX2 building blocks of the reciprocal division, inlined into the kernels
// that are compiled for AVX2 and FMA. Internal to solve_core.
#pragma once

#include <immintrin.h>

#define SOLVE_TARGET_AVX2 __attribute__((target("avx2,fma")))

namespace solve::avx2 {

// All-ones lanes where lo <= |a| < hi; NaN fails both compares.
SOLVE_TARGET_AVX2 inline __m256d GuardMask(__m256d a, __m256d lo, __m256d hi) {
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
  const __m256d mag = _mm256_and_pd(a, absMask);
  return _mm256_and_pd(_mm256_cmp_pd(mag, lo, _CMP_GE_OQ), _mm256_cmp_pd(mag, hi, _CMP_LT_OQ));
}

// q0 = RN(a*y), r = fma(-q0, e, a), q = fma(r, y, q0); exact inside the guard.
SOLVE_TARGET_AVX2 inline __m256d ReciprocalQuotient(__m256d a, __m256d e, __m256d y) {
  const __m256d q0 = _mm256_mul_pd(a, y);
  const __m256d r = _mm256_fnmadd_pd(q0, e, a);
  return _mm256_fmadd_pd(r, y, q0);
}

}  // namespace solve::avx2
