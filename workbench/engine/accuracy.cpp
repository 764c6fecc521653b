#include "workbench/engine/accuracy.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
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

// Four sums instead of one keep the adds from waiting on each other; the
// estimate has no need of one fixed order.
double Dot(const double* x, const double* y, std::size_t count) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    s0 += x[k] * y[k];
    s1 += x[k + 1] * y[k + 1];
    s2 += x[k + 2] * y[k + 2];
    s3 += x[k + 3] * y[k + 3];
  }
  for (; k < count; ++k) s0 += x[k] * y[k];
  return (s0 + s1) + (s2 + s3);
}

// One pass over a row: A x, the row's sum of |a| and its part of every
// column's. Pairs of lanes, two of each: the sums run side by side instead of
// each add waiting on the last.
typedef double V2 __attribute__((vector_size(16)));
typedef long long M2 __attribute__((vector_size(16)));

V2 Load(const double* p) {
  V2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

V2 Magnitude(V2 v) {
  const M2 mask = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
  return reinterpret_cast<V2>(reinterpret_cast<M2>(v) & mask);
}

void RowFigures(const double* row, const double* x, double* columns, std::size_t n, double* ax,
                double* rowSum) {
  V2 d0 = {0, 0}, d1 = {0, 0}, r0 = {0, 0}, r1 = {0, 0};
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    const V2 a0 = Load(row + j), a1 = Load(row + j + 2);
    d0 += a0 * Load(x + j);
    d1 += a1 * Load(x + j + 2);
    const V2 m0 = Magnitude(a0), m1 = Magnitude(a1);
    r0 += m0;
    r1 += m1;
    const V2 c0 = Load(columns + j) + m0, c1 = Load(columns + j + 2) + m1;
    std::memcpy(columns + j, &c0, sizeof c0);
    std::memcpy(columns + j + 2, &c1, sizeof c1);
  }
  double dot = (d0[0] + d1[0]) + (d0[1] + d1[1]);
  double sum = (r0[0] + r1[0]) + (r0[1] + r1[1]);
  for (; j < n; ++j) {
    dot += row[j] * x[j];
    sum += std::fabs(row[j]);
    columns[j] += std::fabs(row[j]);
  }
  *ax = dot;
  *rowSum = sum;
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

double EstimateOneNorm(int size, const std::function<void(double*, int)>& apply,
                       const std::function<void(double*)>& applyTransposed) {
  if (size <= 0) return 0.0;
  const std::size_t n = static_cast<std::size_t>(size);
  // The first product and Higham's extra vector (see the end) in one call:
  // the second vector alternates in sign and grows in size.
  std::vector<double> first(2 * n, 1.0 / static_cast<double>(n));
  for (std::size_t i = 0; i < n; ++i)
    first[n + i] = (i % 2 == 0 ? 1.0 : -1.0) *
                   (1.0 + (n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0));
  apply(first.data(), 2);
  std::vector<double> x(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(n));
  const std::vector<double> extra(first.begin() + static_cast<std::ptrdiff_t>(n), first.end());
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
    apply(x.data(), 1);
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

  // Higham's extra vector catches the matrices whose climb ends early on a
  // poor column.
  const double alternative = 2.0 * SumOfMagnitudes(extra) / (3.0 * static_cast<double>(n));
  return alternative > estimate ? alternative : estimate;
}

namespace detail {

// The elimination as P A = L U. The solver exchanges only the columns from
// the pivot on, so each step's quotient numerators stay where that step left
// them; moving them along with the later exchanges gives, in the same places,
// the L of P A = L U (P all exchanges in order) times the diagonal of U:
// L(i, k) = lu(i, k) / U(k, k), divided out as the solves go.
Factors::Factors(double* lu, std::size_t ld, const int* pivots, int n)
    : u_(lu), ld_(ld), pivots_(pivots), n_(static_cast<std::size_t>(n)), reciprocal_(n_) {
  for (std::size_t k = 0; k < n_; ++k) reciprocal_[k] = 1.0 / lu[k * ld_ + k];
  for (std::size_t m = 1; m + 1 < n_; ++m) {
    const std::size_t p = static_cast<std::size_t>(pivots_[m]);
    if (p != m) std::swap_ranges(lu + m * ld_, lu + m * ld_ + m, lu + p * ld_);
  }
}

// v <- A^-1 v = U^-1 L^-1 P v, for `count` vectors with each row read once.
void Factors::Solve(double* vectors, int count) const {
  const std::size_t m = static_cast<std::size_t>(count);
  std::vector<double> scaled(m * n_);  // v(k) / U(k, k), once v(k) is final
  for (std::size_t j = 0; j < m; ++j) {
    double* v = vectors + j * n_;
    for (std::size_t k = 0; k + 1 < n_; ++k) std::swap(v[k], v[pivots_[k]]);
    if (n_ > 0) scaled[j * n_] = v[0] * reciprocal_[0];
  }
  for (std::size_t i = 1; i < n_; ++i)
    for (std::size_t j = 0; j < m; ++j) {
      double* v = vectors + j * n_;
      v[i] -= Dot(u_ + i * ld_, scaled.data() + j * n_, i);
      scaled[j * n_ + i] = v[i] * reciprocal_[i];
    }
  for (std::size_t r = n_; r-- > 0;) {
    const double* row = u_ + r * ld_;
    for (std::size_t j = 0; j < m; ++j) {
      double* v = vectors + j * n_;
      v[r] = (v[r] - Dot(row + r + 1, v + r + 1, n_ - r - 1)) * reciprocal_[r];
    }
  }
}

// v <- A^-T v = P^T L^-T U^-T v.
void Factors::SolveTransposed(double* v) const {
  for (std::size_t k = 0; k < n_; ++k) {
    const double* row = u_ + k * ld_;
    v[k] *= reciprocal_[k];
    for (std::size_t c = k + 1; c < n_; ++c) v[c] -= row[c] * v[k];
  }
  // L^T from the last row: each v(c) takes sum over k > c of lu(k, c) v(k),
  // divided by U(c, c) once, when its own turn comes.
  std::vector<double> sums(n_, 0.0);
  for (std::size_t k = n_; k-- > 0;) {
    v[k] -= sums[k] * reciprocal_[k];
    const double* row = u_ + k * ld_;
    for (std::size_t c = 0; c < k; ++c) sums[c] += row[c] * v[k];
  }
  for (std::size_t k = n_ > 0 ? n_ - 1 : 0; k-- > 0;) std::swap(v[k], v[pivots_[k]]);
}

Accuracy AssessSolve(double* lu, std::size_t ld, const int* pivots, const double* a,
                     const double* b, const double* x, int size) {
  const std::size_t n = static_cast<std::size_t>(size);
  double residual = 0.0, rowNorm = 0.0, xNorm = 0.0, bNorm = 0.0;
  std::vector<double> columnSums(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double* row = a + i * ld;
    double ax, rowSum;
    RowFigures(row, x, columnSums.data(), n, &ax, &rowSum);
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
      size, [&](double* v, int count) { factors.Solve(v, count); },
      [&](double* v) { factors.SolveTransposed(v); });
  return Judge(eta, columnNorm * inverseNorm);
}

}  // namespace detail
}  // namespace velna
