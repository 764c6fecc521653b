// Division by a fixed divisor through its reciprocal, with the same bits as
// the hardware's correctly rounded a / e. The elimination divides a whole row
// by one entry, and a multiply and two fused multiply-adds go through the
// pipeline far faster than a divide.
//
//   solve::MarksteinDivisor d = solve::PrepareDivisor(e);
//   if (solve::HasAvx2Fma()) q = solve::MarksteinQuotient(a, d);  // == a / e
//
// Why it is exact (Markstein's theorem). Let y = RN(1/e), a real division, so
// y is within half an ulp of 1/e, and q0 = RN(a * y), within an ulp of a/e
// (a * y is off by at most |a/e| 2^-53 before its rounding; the tests probe
// the tightest case, significands near 2 with a just below e). Then
// r = a - q0 * e is exactly representable and the FMA computes it without
// error, and q = RN(q0 + r * y) is RN(a/e). The proof
// needs every quantity to be a normal number with no overflow, and r's
// exactness needs the product grid ulp(q0) * ulp(e) not to fall below the
// subnormal spacing. The guard keeps all of that: e and y normal, a finite,
// |a| >= 2^-960, 2^-1020 <= |a * y| < 2^1021. Anything else (zeros included,
// whose signs the FMA steps would get wrong) takes the real division.
#pragma once

#include <cstddef>

namespace solve {

// A divisor with its reciprocal and the range of |a| for which the quotient
// may go through the reciprocal: lo <= |a| < hi. Both bounds are powers of
// two derived from the exponent of y; an unusable divisor has lo = inf and
// hi = 0, so the guard never admits a dividend.
struct MarksteinDivisor {
  double e;
  double y;
  double lo;
  double hi;
};

MarksteinDivisor PrepareDivisor(double e);

// True when the CPU has AVX2 and FMA (checked once at run time).
bool HasAvx2Fma();

// a / e to the bit, through the reciprocal inside the guard and by a real
// division outside it. Needs HasAvx2Fma().
double MarksteinQuotient(double a, const MarksteinDivisor& d);

// out[i] = a[i] / d.e for every i, four at a time with AVX2, the same guard
// per lane group. Needs HasAvx2Fma(). Used by the tests and the benchmark to
// check the vector path that the elimination kernel inlines.
void MarksteinDivideAll(const double* a, std::size_t count, const MarksteinDivisor& d, double* out);

}  // namespace solve
