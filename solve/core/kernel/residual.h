// The vector operations behind the discrepancy |A x - b|^2 of a solution.
//
//   double d = solve::SquaredNorm(solve::Subtract(solve::Multiply(a, x), b));
#pragma once

#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"

namespace solve {

// The exact text Multiply writes to standard output on a length mismatch.
inline constexpr char kMultiplyDimensionError[] =
    "\n Error 1: different dimensions of Matrix and Stolb.\n";

// A x, of x's length. When x's length differs from the order of a, writes
// kMultiplyDimensionError to standard output and returns zeros.
DenseVector Multiply(const DenseMatrix& a, const DenseVector& x);

// The same bits, with the rows shared among `threads` threads (0: all).
DenseVector Multiply(const DenseMatrix& a, const DenseVector& x, int threads);

// u - v, of u's length; v must be at least as long as u.
DenseVector Subtract(const DenseVector& u, const DenseVector& v);

// The sum of the squares, in index order; no square root. Empty gives 0.0.
double SquaredNorm(const DenseVector& v);

}  // namespace solve
