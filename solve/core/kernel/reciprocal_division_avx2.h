// AVX2 building blocks of the reciprocal division, inlined into the kernels
// that are compiled for AVX2 and FMA. Internal to solve_core.
#pragma once

#include <immintrin.h>

#include <limits>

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

// PrepareDivisor on four lanes, with the same bits: y = RN(1 / e), and from
// y's exponent field F the guard's bounds lo = 2^max(-960, 3 - F) and
// hi = 2^(2043 - F), or inf for F < 1020; lo = inf, hi = 0 where e or y is
// not a normal number.
struct Divisors4 {
  __m256d y, lo, hi;
};
SOLVE_TARGET_AVX2 inline Divisors4 PrepareDivisors(__m256d e) {
  const __m256i field = _mm256_set1_epi64x(0x7ff);
  const __m256d y = _mm256_div_pd(_mm256_set1_pd(1.0), e);
  const __m256i fe = _mm256_and_si256(_mm256_srli_epi64(_mm256_castpd_si256(e), 52), field);
  const __m256i fy = _mm256_and_si256(_mm256_srli_epi64(_mm256_castpd_si256(y), 52), field);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bad =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi64(fe, zero), _mm256_cmpeq_epi64(fe, field)),
                      _mm256_or_si256(_mm256_cmpeq_epi64(fy, zero), _mm256_cmpeq_epi64(fy, field)));
  // The fields fit the low 32 bits of each lane, whose high half stays 0.
  const __m256i loField =
      _mm256_max_epi32(_mm256_sub_epi32(_mm256_set1_epi64x(1026), fy), _mm256_set1_epi64x(63));
  const __m256i hiField = _mm256_min_epi32(_mm256_sub_epi32(_mm256_set1_epi64x(3066), fy), field);
  const __m256d inf = _mm256_set1_pd(std::numeric_limits<double>::infinity());
  const __m256d badMask = _mm256_castsi256_pd(bad);
  return {y, _mm256_blendv_pd(_mm256_castsi256_pd(_mm256_slli_epi64(loField, 52)), inf, badMask),
          _mm256_blendv_pd(_mm256_castsi256_pd(_mm256_slli_epi64(hiField, 52)), _mm256_setzero_pd(),
                           badMask)};
}

}  // namespace solve::avx2
