// The zero-pivot forward elimination, written step by step through the
// element accessors. It is the oracle that faster kernels must match bit for
// bit; production code runs the fast kernel through SolveSystem and
// ForwardEliminate (eliminate.h) instead.
//
//   solve::DenseMatrix a = ...;  // n x n
//   solve::DenseVector b = ...;  // length n
//   solve::ForwardEliminateReference(a, b);  // a is now upper triangular
#pragma once

#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"

namespace solve {

// Rows are exchanged only when the pivot is exactly zero or NaN; each row
// below is replaced by (row / its pivot-column entry) - (pivot row / pivot).
void ForwardEliminateReference(DenseMatrix& a, DenseVector& b);

}  // namespace solve
