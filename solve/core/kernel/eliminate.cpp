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

void BackSubstitute(const DenseMatrix& ae, const DenseVector& be, DenseVector& x) {
  const std::int32_t n = be.Length();
  for (std::int32_t r = n - 1; r >= 0; --r) {
    double sum = 0.0;
    for (std::int32_t c = r + 1; c < n; ++c) sum = x.Get(c) * ae.Get(r, c) + sum;
    // The reciprocal, then a multiply: a division here can differ in the
    // last bit.
    const double q = 1.0 / ae.Get(r, r);
    x.Set(r, (be.Get(r) - sum) * q);
  }
}

DenseVector SolveSystem(const DenseMatrix& a, const DenseVector& b) {
  return *SolveSystem(a, b, SolveOptions{});
}

std::optional<DenseVector> SolveSystem(const DenseMatrix& a, const DenseVector& b,
                                       const SolveOptions& options) {
  std::optional<FactoredSolution> solved = SolveSystemKeepingFactors(a, b, options);
  if (!solved) return std::nullopt;
  return std::optional<DenseVector>(std::move(solved->x));
}

std::optional<Elimination> EliminateKeepingFactors(DenseMatrix lu, DenseVector b,
                                                   const SolveOptions& options) {
  const std::int32_t n = b.Length();
  Elimination e{std::move(lu), std::move(b), std::vector<std::int32_t>(n)};
  // Back substitution reads only the upper triangle and b; the kernel's
  // default scope leaves the divisors below the diagonal for the estimate.
  FastEliminateOptions fast;
  fast.threads = options.threads;
  fast.progress = options.progress;
  fast.exchanges = e.exchanges.data();
  if (!ForwardEliminateFast(e.lu.Data(), e.b.Data(), n, fast)) return std::nullopt;
  return std::optional<Elimination>(std::move(e));
}

std::optional<FactoredSolution> SolveSystemKeepingFactors(const DenseMatrix& a,
                                                          const DenseVector& b,
                                                          const SolveOptions& options) {
  std::optional<Elimination> e = EliminateKeepingFactors(DenseMatrix(a), DenseVector(b), options);
  if (!e) return std::nullopt;
  FactoredSolution s{DenseVector(b.Length()), std::move(e->lu), std::move(e->exchanges)};
  BackSubstitute(s.lu, e->b, s.x);
  return std::optional<FactoredSolution>(std::move(s));
}

}  // namespace solve
