#include "workbench/engine/accuracy.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

namespace velna {
namespace {

double SumOfMagnitudes(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += std::fabs(x);
  return s;
}

std::size_t LargestAt(const std::vector<double>& v) {
  std::size_t at = 0;
  for (std::size_t i = 1; i < v.size(); ++i)
    if (std::fabs(v[i]) > std::fabs(v[at])) at = i;
  return at;
}

double Sign(double x) {
  return x >= 0.0 ? 1.0 : -1.0;
}

// NaN must win, or a NaN would pass for a small figure.
double Larger(double largest, double x) {
  return x <= largest ? largest : x;
}

int DigitsFor(double forwardError) {
  if (forwardError != forwardError) return 0;
  if (forwardError <= 0.0) return kMostDigits;
  return static_cast<int>(
      std::clamp(std::floor(-std::log10(forwardError)), 0.0, static_cast<double>(kMostDigits)));
}

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

}  // namespace

std::string_view VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFine:
      return "fine";
    case Verdict::kIllConditioned:
      return "ill-conditioned";
    case Verdict::kUnstable:
      return "unstable";
  }
  return "fine";
}

Accuracy Judge(double backwardError, double conditionEstimate) {
  Accuracy acc;
  acc.backwardError = backwardError;
  acc.conditionEstimate = conditionEstimate;
  acc.forwardError = backwardError != backwardError
                         ? backwardError
                         : conditionEstimate * std::max(backwardError, DBL_EPSILON);
  acc.digits = DigitsFor(acc.forwardError);
  if (!(backwardError <= kUnstableBackwardError)) {
    acc.verdict = Verdict::kUnstable;
  } else if (acc.digits < kTrustedDigits) {
    acc.verdict = Verdict::kIllConditioned;
  }
  return acc;
}

std::string AccuracyWarning(const Accuracy& acc) {
  const std::string figures = "Condition estimate: " + Figure(acc.conditionEstimate) +
                              "\r\nCorrect digits to expect: about " + std::to_string(acc.digits) +
                              "\r\nBackward error: " + Figure(acc.backwardError);
  switch (acc.verdict) {
    case Verdict::kFine:
      return "";
    case Verdict::kIllConditioned:
      return "The system is ill-conditioned: small changes in A or B change X a lot, so X "
             "has few correct digits.\r\n\r\n" +
             figures;
    case Verdict::kUnstable:
      return "The elimination was unstable: it lost accuracy that the data did not, so X "
             "is less accurate than it could be.\r\n\r\n" +
             figures;
  }
  return "";
}

double EstimateOneNorm(int size, const std::function<void(double*)>& apply,
                       const std::function<void(double*)>& applyTransposed) {
  if (size <= 0) return 0.0;
  const std::size_t n = static_cast<std::size_t>(size);
  std::vector<double> x(n, 1.0 / static_cast<double>(n));
  apply(x.data());
  double estimate = SumOfMagnitudes(x);
  if (n == 1) return estimate;

  // Climb: the sign vector of M x points M^T at the column of M that is
  // likely the largest; stop when the signs repeat, the estimate stops
  // growing, or the pointed column stays the same.
  std::vector<double> signs(n);
  for (std::size_t i = 0; i < n; ++i) signs[i] = Sign(x[i]);
  x = signs;
  applyTransposed(x.data());
  std::size_t column = LargestAt(x);
  for (int products = 2;; ++products) {
    std::fill(x.begin(), x.end(), 0.0);
    x[column] = 1.0;
    apply(x.data());
    const double previous = estimate;
    const double candidate = SumOfMagnitudes(x);
    // Each ||M e_j||_1 is a lower bound, so the best seen is kept.
    if (candidate > estimate) estimate = candidate;
    bool repeated = true;
    for (std::size_t i = 0; i < n && repeated; ++i) repeated = Sign(x[i]) == signs[i];
    if (repeated || candidate <= previous) break;
    for (std::size_t i = 0; i < n; ++i) signs[i] = Sign(x[i]);
    x = signs;
    applyTransposed(x.data());
    const std::size_t last = column;
    column = LargestAt(x);
    if (x[last] == std::fabs(x[column]) || products >= 5) break;
  }

  // Higham's extra vector, of alternating signs and growing size, catches
  // the matrices whose climb ends early on a poor column.
  for (std::size_t i = 0; i < n; ++i)
    x[i] = (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + static_cast<double>(i) / static_cast<double>(n - 1));
  apply(x.data());
  const double alternative = 2.0 * SumOfMagnitudes(x) / (3.0 * static_cast<double>(n));
  return alternative > estimate ? alternative : estimate;
}

namespace detail {

// The elimination as P A = L U. The solver exchanges only the columns from
// the pivot on, so each step's quotient numerators stay where that step left
// them; moving them along with the later exchanges, as they are divided by
// their pivots, gives the L of P A = L U with P all exchanges in order.
Factors::Factors(const double* lu, std::size_t ld, const int* pivots, int n)
    : u_(lu), ld_(ld), pivots_(pivots), n_(static_cast<std::size_t>(n)), l_(n_ * n_ / 2 + 1) {
  for (std::size_t i = 1; i < n_; ++i)
    for (std::size_t k = 0; k < i; ++k) L(i)[k] = u_[i * ld_ + k] / u_[k * ld_ + k];
  for (std::size_t m = 0; m + 1 < n_; ++m) {
    const std::size_t p = static_cast<std::size_t>(pivots_[m]);
    if (p != m) std::swap_ranges(L(m), L(m) + m, L(p));
  }
}

// v <- A^-1 v = U^-1 L^-1 P v.
void Factors::Solve(double* v) const {
  for (std::size_t k = 0; k + 1 < n_; ++k) std::swap(v[k], v[pivots_[k]]);
  for (std::size_t i = 1; i < n_; ++i) {
    const double* row = L(i);
    double s = 0.0;
    for (std::size_t k = 0; k < i; ++k) s += row[k] * v[k];
    v[i] -= s;
  }
  for (std::size_t r = n_; r-- > 0;) {
    const double* row = u_ + r * ld_;
    double s = 0.0;
    for (std::size_t c = r + 1; c < n_; ++c) s += row[c] * v[c];
    v[r] = (v[r] - s) / row[r];
  }
}

// v <- A^-T v = P^T L^-T U^-T v.
void Factors::SolveTransposed(double* v) const {
  for (std::size_t k = 0; k < n_; ++k) {
    const double* row = u_ + k * ld_;
    v[k] /= row[k];
    for (std::size_t c = k + 1; c < n_; ++c) v[c] -= row[c] * v[k];
  }
  for (std::size_t k = n_; k-- > 1;) {
    const double* row = L(k);
    for (std::size_t c = 0; c < k; ++c) v[c] -= row[c] * v[k];
  }
  for (std::size_t k = n_ > 0 ? n_ - 1 : 0; k-- > 0;) std::swap(v[k], v[pivots_[k]]);
}

Accuracy AssessSolve(const double* lu, std::size_t ld, const int* pivots, const double* a,
                     const double* b, const double* x, int size) {
  const std::size_t n = static_cast<std::size_t>(size);
  double residual = 0.0, rowNorm = 0.0, xNorm = 0.0, bNorm = 0.0;
  std::vector<double> columnSums(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double* row = a + i * ld;
    double ax = 0.0, rowSum = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      ax += row[j] * x[j];
      rowSum += std::fabs(row[j]);
      columnSums[j] += std::fabs(row[j]);
    }
    residual = Larger(residual, std::fabs(b[i] - ax));
    rowNorm = Larger(rowNorm, rowSum);
    xNorm = Larger(xNorm, std::fabs(x[i]));
    bNorm = Larger(bNorm, std::fabs(b[i]));
  }
  double columnNorm = 0.0;
  for (double s : columnSums) columnNorm = Larger(columnNorm, s);
  const double scale = rowNorm * xNorm + bNorm;
  // 0 / 0 only when A X and B are both zero, which X solves exactly.
  const double eta = scale == 0.0 && residual == 0.0 ? 0.0 : residual / scale;

  const Factors factors(lu, ld, pivots, size);
  const double inverseNorm = EstimateOneNorm(
      size, [&](double* v) { factors.Solve(v); }, [&](double* v) { factors.SolveTransposed(v); });
  return Judge(eta, columnNorm * inverseNorm);
}

}  // namespace detail
}  // namespace velna
