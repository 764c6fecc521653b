#include "solve/core/kernel/reciprocal_division.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "solve/core/kernel/reciprocal_division_avx2.h"

namespace solve {

MarksteinDivisor PrepareDivisor(double e) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  MarksteinDivisor d{e, 1.0 / e, kInf, 0.0};
  // Both e and y must be normal numbers (exponent field neither 0 nor 2047).
  const int fieldE = static_cast<int>((std::bit_cast<std::uint64_t>(e) >> 52) & 0x7ff);
  const int fieldY = static_cast<int>((std::bit_cast<std::uint64_t>(d.y) >> 52) & 0x7ff);
  if (fieldE == 0 || fieldE == 0x7ff || fieldY == 0 || fieldY == 0x7ff) return d;
  // 2^E <= |y| < 2^(E+1), so |a| >= 2^(-1020-E) gives |a*y| >= 2^-1020 and
  // |a| < 2^(1020-E) gives |a*y| < 2^1021; RN keeps both bounds for q0.
  // This runs once per row and step, so the powers of two are built from bits.
  const int E = fieldY - 1023;
  const auto power = [](int k) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
  };
  d.lo = power(std::max(-960, -1020 - E));
  d.hi = 1020 - E > 1023 ? kInf : power(1020 - E);
  return d;
}

bool HasAvx2Fma() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}

SOLVE_TARGET_AVX2 double MarksteinQuotient(double a, const MarksteinDivisor& d) {
  const double mag = std::fabs(a);
  if (!(mag >= d.lo && mag < d.hi)) return a / d.e;
  const double q0 = a * d.y;
  const double r = std::fma(-q0, d.e, a);
  return std::fma(r, d.y, q0);
}

SOLVE_TARGET_AVX2 void MarksteinDivideAll(const double* a, std::size_t count,
                                          const MarksteinDivisor& d, double* out) {
  const __m256d e = _mm256_set1_pd(d.e), y = _mm256_set1_pd(d.y);
  const __m256d lo = _mm256_set1_pd(d.lo), hi = _mm256_set1_pd(d.hi);
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d v = _mm256_loadu_pd(a + i);
    const __m256d ok = avx2::GuardMask(v, lo, hi);
    const __m256d q =
        _mm256_movemask_pd(ok) == 0xf ? avx2::ReciprocalQuotient(v, e, y) : _mm256_div_pd(v, e);
    _mm256_storeu_pd(out + i, q);
  }
  for (; i < count; ++i) out[i] = MarksteinQuotient(a[i], d);
}

}  // namespace solve
