// The zero-pivot forward elimination at the speed of the machine, with the
// bits of ForwardEliminateReference whatever the thread count.
//
//   solve::FastEliminateOptions options;  // every hardware thread
//   solve::ForwardEliminateFast(a.Data(), b.Data(), n, options);
//
// What is identical to the reference: b, and every entry on and above the
// diagonal, which is all that back substitution reads. Entries left of the
// diagonal are never read again once their column has been the pivot column
// (later steps read only columns to the right of their own pivot), so the
// default scope leaves them as they are: the reference's
// LeftOfDiagonal::kFactors, bit for bit, which the condition estimate reads.
// kWholeMatrix reproduces the reference's kEliminated instead, at about half
// as much work again.
#pragma once

#include <cstdint>
#include <functional>

namespace solve {

enum class EliminateScope { kUpperAndB, kWholeMatrix };

enum class DivisionPath {
  kBest,            // the reciprocal method with AVX2 and FMA, else portable
  kPortable,        // plain C++ division
  kAvx2Divide,      // vector division only (falls back to portable without AVX2)
  kAvx2Reciprocal,  // guarded reciprocal method (falls back likewise)
};

struct FastEliminateOptions {
  int threads = 0;  // 0: every hardware thread
  EliminateScope scope = EliminateScope::kUpperAndB;
  DivisionPath division = DivisionPath::kBest;
  // Called on the calling thread after each block of pivot steps with the
  // fraction of the work done; returning false stops the elimination.
  std::function<bool(double fraction)> progress;
  // When set, n entries: the row that row i was exchanged with at step i,
  // or i itself (as the reference reports them).
  std::int32_t* exchanges = nullptr;
};

// a: n x n row-major, b: n values, both changed in place; n <= 1 changes
// nothing. Returns false when progress asked to stop (a and b are then
// partly eliminated).
bool ForwardEliminateFast(double* a, double* b, int n, const FastEliminateOptions& options = {});

}  // namespace solve
