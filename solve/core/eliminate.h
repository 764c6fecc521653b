// Solving a square system A x = b.
//
//   solve::DenseVector x = solve::SolveSystem(a, b);  // a and b unchanged
//
// ForwardEliminate is the production entry point for the elimination; it
// gives the same bits as ForwardEliminateReference (eliminate_reference.h).
// A singular matrix is not reported: its unknowns come out as inf or NaN.
#pragma once

#include "solve/core/dense_matrix.h"
#include "solve/core/dense_vector.h"

namespace solve {

// Eliminates a (n x n) and b (length n) in place; n <= 1 changes nothing.
void ForwardEliminate(DenseMatrix& a, DenseVector& b);

// Eliminates copies of a and b, then substitutes back from the last row,
// multiplying by the reciprocal of each diagonal element. Returns x of b's
// length.
DenseVector SolveSystem(const DenseMatrix& a, const DenseVector& b);

}  // namespace solve
