#include "workbench/engine/solver.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "workbench/engine/number_text.h"
#include "workbench/engine/solver_kernels.h"

namespace velna {

namespace detail {

bool AllFinite(const double* a, std::size_t ld, const double* b, int n) {
  // Summing the flags keeps the loop branch-free so it vectorizes.
  bool finite = true;
  for (int i = 0; i < n; ++i) {
    const double* row = a + i * ld;
    for (int j = 0; j < n; ++j) finite &= std::isfinite(row[j]);
    finite &= std::isfinite(b[i]);
  }
  return finite;
}

bool BackSubstitute(const double* a, std::size_t ld, const double* b, double* x, int n) {
  // Every fault of a row (a product, sum or difference that is not finite, a
  // zero divisor, a quotient that overflows) leaves the row's quotient
  // non-finite: inf and NaN survive +, - and any division, and x / 0 is inf
  // or NaN. So one test of the quotient per row finds exactly the
  // faults the per-operation checks find, at the same row, and the row's
  // unknown is left untouched as they leave it.
  x[n - 1] = b[n - 1] / a[(n - 1) * ld + (n - 1)];
  if (!std::isfinite(x[n - 1])) return false;
  for (int r = n - 2; r >= 0; --r) {
    const double* row = a + r * ld;
    double s = 0;
    for (int j = r + 1; j < n; ++j) s = s + x[j] * row[j];
    const double value = (b[r] - s) / row[r];
    if (!std::isfinite(value)) return false;
    x[r] = value;
  }
  return true;
}

EvaluateResult RunSolve(EquationWorkspace& ws, double n, EliminateFn eliminate,
                        BackSubstituteFn backSubstitute, WorkingCopies* kept) {
  EvaluateResult result;
  const int size = ws.rows() < ws.cols() ? ws.rows() : ws.cols();
  if (!(n >= 1 && n <= size && std::floor(n) == n) || ws.matB.size() < size ||
      ws.matX.size() < size || ws.workA.rows() != ws.rows() || ws.workA.cols() != ws.cols() ||
      ws.workB.size() < size) {
    result.message = "The number of rows must be a whole number from 1 to the workspace size.";
    return result;
  }
  const int count = static_cast<int>(n);
  const std::size_t ld = static_cast<std::size_t>(ws.cols());
  double* a = ws.matA.data();
  double* b = ws.matB.data();
  double* x = ws.matX.data();

  for (int i = 0; i < count; ++i) {
    std::memcpy(ws.workA.data() + i * ld, a + i * ld, sizeof(double) * count);
    ws.workB.data()[i] = b[i];
    x[i] = 0;
  }
  std::vector<int> pivots(static_cast<std::size_t>(count));
  const bool solved =
      eliminate(a, ld, b, count, pivots.data()) && backSubstitute(a, ld, b, x, count);
  if (solved) {
    result.ok = true;
    result.text = ResultText(ws.matX, count);
  } else {
    result.arithmeticFault = true;
    result.message = std::string(kCantEvaluateMessage);
  }
  if (kept) {
    kept->n = count;
    kept->a.resize(static_cast<std::size_t>(count) * count);
    kept->b.assign(b, b + count);
    for (int i = 0; i < count; ++i)
      std::memcpy(kept->a.data() + static_cast<std::size_t>(i) * count, a + i * ld,
                  sizeof(double) * count);
  }
  // Last before the restore: the verdict turns the numerators left of the
  // diagonal into its factors in place.
  if (solved)
    result.accuracy = AssessSolve(a, ld, pivots.data(), ws.workA.data(), ws.workB.data(), x, count);
  for (int i = 0; i < count; ++i) {
    std::memcpy(a + i * ld, ws.workA.data() + i * ld, sizeof(double) * count);
    b[i] = ws.workB.data()[i];
  }
  return result;
}

}  // namespace detail

std::string ResultText(const Vector& x, int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += "X(";
    text += SignedNumberText(i);
    text += ") = ";
    text += SignedNumberText(x(i));
    text += "\r\n";
  }
  return text;
}

namespace {

bool EliminateFast(double* a, std::size_t ld, double* b, int n, int* pivots) {
  // The blocked kernel finds faults by a final scan, which is exact only when
  // the system starts finite; anything else takes the reference path.
  if (!detail::AllFinite(a, ld, b, n)) return detail::EliminateReference(a, ld, b, n, pivots);
  return detail::EliminateBlocked(a, ld, b, n, pivots);
}

}  // namespace

EvaluateResult EvaluateMatrix(EquationWorkspace& ws, double n) {
  return detail::RunSolve(ws, n, EliminateFast, detail::BackSubstitute);
}

EvaluateResult EvaluateMatrixWithCopies(EquationWorkspace& ws, double n, WorkingCopies& kept) {
  return detail::RunSolve(ws, n, EliminateFast, detail::BackSubstitute, &kept);
}

}  // namespace velna
