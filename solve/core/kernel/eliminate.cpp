#include "solve/core/kernel/eliminate.h"

#include <utility>

#include "solve/core/kernel/eliminate_fast.h"

namespace solve {

void ForwardEliminate(DenseMatrix& a, DenseVector& b, int threads) {
  // The whole matrix, left of the diagonal included, keeps the reference's bits.
  FastEliminateOptions options;
  options.threads = threads;
  options.scope = EliminateScope::kWholeMatrix;
  ForwardEliminateFast(a.Data(), b.Data(), a.Rows(), options);
}

DenseVector SolveSystem(const DenseMatrix& a, const DenseVector& b) {
  return *SolveSystem(a, b, SolveOptions{});
}

std::optional<DenseVector> SolveSystem(const DenseMatrix& a, const DenseVector& b,
                                       const SolveOptions& options) {
  const std::int32_t n = b.Length();
  DenseVector x(n);
  DenseMatrix ae(a);
  DenseVector be(b);
  // Back substitution reads only the upper triangle and b, so the kernel
  // leaves the entries below the diagonal alone.
  FastEliminateOptions fast;
  fast.threads = options.threads;
  fast.progress = options.progress;
  if (!ForwardEliminateFast(ae.Data(), be.Data(), n, fast)) return std::nullopt;
  if (options.eliminated) options.eliminated();
  for (std::int32_t r = n - 1; r >= 0; --r) {
    double s = 0.0;
    for (std::int32_t c = r + 1; c < n; ++c) s = x.Get(c) * ae.Get(r, c) + s;
    // The reciprocal, then a multiply: a division here can differ in the
    // last bit.
    const double q = 1.0 / ae.Get(r, r);
    x.Set(r, (be.Get(r) - s) * q);
  }
  return std::optional<DenseVector>(std::move(x));
}

}  // namespace solve
