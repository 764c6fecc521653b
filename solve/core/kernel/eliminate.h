// Solving a square system A x = b.
//
//   solve::DenseVector x = solve::SolveSystem(a, b);  // a and b unchanged
//
//   solve::SolveOptions options;
//   options.threads = 4;
//   options.progress = [](double f) { return true; };  // false cancels
//   std::optional<solve::DenseVector> y = solve::SolveSystem(a, b, options);
//
// Both run the fast kernel of eliminate_fast.h, which gives the bits of
// ForwardEliminateReference (eliminate_reference.h) for every thread count.
// ForwardEliminate keeps those bits in the whole matrix; SolveSystem, which
// the run pipeline calls, leaves the entries below the diagonal alone, since
// back substitution never reads them.
// A singular matrix is not reported: its unknowns come out as inf or NaN.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"

namespace solve {

struct SolveOptions {
  int threads = 0;  // 0: every hardware thread
  // Called on the calling thread with the fraction of the elimination done;
  // returning false cancels the solve.
  std::function<bool(double fraction)> progress;
};

// Eliminates a (n x n) and b (length n) in place; n <= 1 changes nothing.
void ForwardEliminate(DenseMatrix& a, DenseVector& b, int threads = 0);

// x of an eliminated system: from the last row up, the sum of the known
// unknowns times their entries in column order, then times the reciprocal of
// the diagonal element. Reads only the upper triangle of ae; x is b's length.
void BackSubstitute(const DenseMatrix& ae, const DenseVector& be, DenseVector& x);

// Eliminates copies of a and b, then substitutes back from the last row,
// multiplying by the reciprocal of each diagonal element. Returns x of b's
// length.
DenseVector SolveSystem(const DenseMatrix& a, const DenseVector& b);

// The same, with a thread count and progress; nullopt when cancelled.
std::optional<DenseVector> SolveSystem(const DenseMatrix& a, const DenseVector& b,
                                       const SolveOptions& options);

// A solution together with what its elimination produced: the eliminated
// copy of a with its factors left of the diagonal and the exchanges
// (Factors, condition_estimate.h), for judging the answer afterwards.
struct FactoredSolution {
  DenseVector x;
  DenseMatrix lu;
  std::vector<std::int32_t> exchanges;
};

// SolveSystem's x, bit for bit, with the factors kept; nullopt when cancelled.
std::optional<FactoredSolution> SolveSystemKeepingFactors(const DenseMatrix& a,
                                                          const DenseVector& b,
                                                          const SolveOptions& options);

// The elimination alone, on copies of a and b that the caller made: lu ends
// as in FactoredSolution and b eliminated, ready for BackSubstitute; nullopt
// when cancelled.
struct Elimination {
  DenseMatrix lu;
  DenseVector b;
  std::vector<std::int32_t> exchanges;
};
std::optional<Elimination> EliminateKeepingFactors(DenseMatrix lu, DenseVector b,
                                                   const SolveOptions& options);

}  // namespace solve
