// The zero-pivot forward elimination, written step by step through the
// element accessors. It is the oracle that faster kernels must match bit for
// bit; production code runs the fast kernel through SolveSystem and
// ForwardEliminate (eliminate.h) instead.
//
//   solve::DenseMatrix a = ...;  // n x n
//   solve::DenseVector b = ...;  // length n
//   solve::ForwardEliminateReference(a, b);  // a is now upper triangular
#pragma once

#include <cstdint>

#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"

namespace solve {

// What the entries left of the diagonal end as. kEliminated: what the row
// operations make of them (zero, or NaN where a NaN was carried along).
// kFactors: each keeps the value it had when its column was the pivot column,
// the divisor e of its row at that step (rows exchanged later carry theirs
// along). Those and the exchanges are the elimination's factors; the
// entries on and above the diagonal and b are the same either way.
enum class LeftOfDiagonal { kEliminated, kFactors };

// Rows are exchanged only when the pivot is exactly zero or NaN; each row
// below is replaced by (row / its pivot-column entry) - (pivot row / pivot).
// `exchanges`, when not null, receives n entries: the row that row i was
// exchanged with at step i, or i itself.
void ForwardEliminateReference(DenseMatrix& a, DenseVector& b,
                               LeftOfDiagonal left = LeftOfDiagonal::kEliminated,
                               std::int32_t* exchanges = nullptr);

}  // namespace solve
