// An estimate of the 1-norm condition number ||A||_1 ||A^-1||_1 from the
// factors the elimination left behind, in O(n^2) after the O(n^3)
// elimination: Hager's method with Higham's refinements, a handful of solves
// with A and with its transpose through those factors.
//
//   std::vector<std::int32_t> exchanges(n);
//   solve::FastEliminateOptions options;  // default scope: the factors stay
//   options.exchanges = exchanges.data();
//   solve::ForwardEliminateFast(lu, b, n, options);
//   solve::InvertDivisors(lu, n);
//   const solve::Factors f{lu, exchanges.data(), n};
//   double kappa = solve::OneNorm(a) * solve::EstimateInverseOneNorm(f);
#pragma once

#include <cstdint>
#include <functional>

namespace solve {

// An eliminated matrix: U on and above the diagonal and, left of it, what
// InvertDivisors makes of each row's divisor of every step; with the
// exchange of every step.
struct Factors {
  const double* lu;  // n x n, row-major
  const std::int32_t* exchanges;
  int n;
};

// Once, before the solves: lu as ForwardEliminateFast leaves it in its
// default scope (the divisors left of the diagonal) becomes what the solves
// read, the divisors' reciprocals, and NaN where a step skipped the row.
// Multiplying is much quicker than dividing, and the estimate needs no more.
void InvertDivisors(double* lu, int n, int threads = 1);

// True when some pivot is zero or NaN: A is singular as eliminated, and the
// solves below would divide by it.
bool HasZeroPivot(const Factors& f);

// v (n values) <- A^-1 v, and v <- A^-T v, with `threads` threads (0: all);
// the result does not depend on the count. The pivots must be nonzero.
// SolveWithFactors takes `count` vectors one after the other in v, in one
// pass over the factors.
void SolveWithFactors(const Factors& f, double* v, int threads = 1, int count = 1);
void SolveTransposedWithFactors(const Factors& f, double* v, int threads = 1);

// A lower bound of ||B||_1 for the n x n matrix B that `apply` (count
// vectors of n, one after the other) and `applyTransposed` multiply their
// argument by, in place; nearly always within a small factor of it. Takes at
// most 5 calls of apply (the first with 2 vectors) and 5 of applyTransposed,
// usually 2 or 3 and 1 or 2. n = 0 gives 0.
double EstimateOneNorm(int n, const std::function<void(double*, int)>& apply,
                       const std::function<void(double*)>& applyTransposed);

// EstimateOneNorm of A^-1 through the factors.
double EstimateInverseOneNorm(const Factors& f, int threads = 1);

// InvertDivisors(lu, n, threads), then EstimateInverseOneNorm of the factors
// so made: the same bits, the factors left the same, with the divisors
// inverted by the first solve as it meets them rather than in a pass of
// their own.
double InvertAndEstimateInverseOneNorm(double* lu, const std::int32_t* exchanges, int n,
                                       int threads = 1);

}  // namespace solve
