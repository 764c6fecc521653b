/*
 * Solves the leading n x n system by Gaussian elimination with row exchanges, then by back
 * substitution, one element at a time. EvaluateMatrixReference hands both kernels to RunSolve,
 * which prepares X and restores A and B around them. The kernels work in place on raw row-major
 * storage, and back substitution relies on the upper triangle and right side that the elimination
 * leaves.
 */
#include "workbench/engine/solver_reference.h"

#include <cmath>
#include <utility>

#include "workbench/engine/solver_kernels.h"

namespace velna::detail {

bool EliminateReference(double* a, std::size_t ld, double* b, int n, int* pivots) {
  // 1-based views so the loops read as the algorithm is written.
  const auto A = [&](int i, int j) -> double& { return a[(i - 1) * ld + (j - 1)]; };
  const auto B = [&](int i) -> double& { return b[i - 1]; };
  const auto finite = [](double v) { return std::isfinite(v); };

  // Filled before the first step, so a solve that stops early still leaves k for the steps it did
  // not reach.
  if (pivots != nullptr)
    for (int k = 0; k < n; ++k) pivots[k] = k;
  for (int k = 1; k <= n - 1; ++k) {
    int p = k;
    double max = std::fabs(A(k, k));
    for (int i = k + 1; i <= n; ++i) {
      // The strict comparison keeps the uppermost of equal magnitudes.
      if (std::fabs(A(i, k)) > max) {
        max = std::fabs(A(i, k));
        p = i;
      }
    }
    if (p != k) {
      // Starting at column k leaves the numerators of earlier steps where they are.
      for (int j = k; j <= n; ++j) std::swap(A(p, j), A(k, j));
      std::swap(B(p), B(k));
      if (pivots != nullptr) pivots[k - 1] = p - 1;
    }
    for (int i = k + 1; i <= n; ++i) {
      for (int j = k + 1; j <= n; ++j) {
        // A(i, k) is not written in this loop, so the quotient has the same value for each j. A
        // zero A(n, n) is met only in back substitution.
        if (A(k, k) == 0) return false;
        const double q = A(i, k) / A(k, k);
        if (!finite(q)) return false;
        const double product = q * A(k, j);
        if (!finite(product)) return false;
        const double value = A(i, j) - product;
        if (!finite(value)) return false;
        A(i, j) = value;
      }
      if (A(k, k) == 0) return false;
      const double q = A(i, k) / A(k, k);
      if (!finite(q)) return false;
      const double product = q * B(k);
      if (!finite(product)) return false;
      const double value = B(i) - product;
      if (!finite(value)) return false;
      B(i) = value;
    }
  }
  return true;
}

bool BackSubstituteReference(const double* a, std::size_t ld, const double* b, double* x, int n) {
  const auto A = [&](int i, int j) { return a[(i - 1) * ld + (j - 1)]; };
  const auto B = [&](int i) { return b[i - 1]; };
  const auto X = [&](int i) -> double& { return x[i - 1]; };
  const auto finite = [](double v) { return std::isfinite(v); };

  // X(n) keeps the quotient even when it is the fault.
  X(n) = B(n) / A(n, n);
  // The quotient is already stored here: 5 / 0 leaves infinity in X(n), 0 / 0 leaves NaN.
  if (A(n, n) == 0 || !finite(X(n))) return false;
  for (int m = 1; m <= n - 1; ++m) {
    const int r = n - m;
    double s = 0;
    for (int j = r + 1; j <= n; ++j) {
      const double product = X(j) * A(r, j);
      if (!finite(product)) return false;
      s = s + product;
      if (!finite(s)) return false;
    }
    const double difference = B(r) - s;
    if (!finite(difference)) return false;
    if (A(r, r) == 0) return false;
    const double value = difference / A(r, r);
    if (!finite(value)) return false;
    X(r) = value;
  }
  return true;
}

}  // namespace velna::detail

namespace velna {

EvaluateResult EvaluateMatrixReference(EquationWorkspace& ws, double n) {
  return detail::RunSolve(
      ws, n,
      [](double* a, std::size_t ld, double* b, int size, int* pivots) {
        return detail::EliminateReference(a, ld, b, size, pivots);
      },
      detail::BackSubstituteReference);
}

}  // namespace velna
