#include "solve/core/kernel/accuracy.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "solve/core/base/thread_team.h"
#include "solve/core/kernel/condition_estimate.h"
#include "solve/core/kernel/residual.h"

namespace solve {
namespace {

double LargestMagnitude(const DenseVector& v) {
  double m = 0.0;
  for (std::int32_t i = 0; i < v.Length(); ++i) {
    const double x = std::fabs(v.Get(i));
    // NaN must win, or a NaN residual would pass for a small one.
    if (!(x <= m)) m = x;
  }
  return m;
}

bool AllFinite(const DenseVector& v) {
  for (std::int32_t i = 0; i < v.Length(); ++i)
    if (!std::isfinite(v.Get(i))) return false;
  return true;
}

int DigitsFor(double forwardError) {
  if (forwardError != forwardError) return 0;
  if (forwardError <= 0.0) return kMostDigits;
  const double digits = std::floor(-std::log10(forwardError));
  return static_cast<int>(std::clamp(digits, 0.0, static_cast<double>(kMostDigits)));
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
    case Verdict::kSingular:
      return "singular";
  }
  return "fine";
}

std::string FigureText(double value) {
  if (value != value) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

std::string VerdictMessage(const Accuracy& acc) {
  const std::string eta = FigureText(acc.backwardError);
  const std::string condition = FigureText(acc.conditionEstimate);
  const std::string digits = std::to_string(acc.digits);
  switch (acc.verdict) {
    case Verdict::kFine:
      return "";
    case Verdict::kSingular:
      return "the system is singular: a zero pivot with no row to exchange, or unknowns that "
             "are not finite (backward error " +
             eta + ", condition estimate " + condition + ")";
    case Verdict::kUnstable:
      return "the elimination was unstable: backward error " + eta +
             ", far above the machine precision (condition estimate " + condition + ", about " +
             digits + " correct digits to expect)";
    case Verdict::kIllConditioned:
      return "the system is ill-conditioned: condition estimate " + condition + ", about " +
             digits + " correct digits to expect (backward error " + eta + ")";
  }
  return "";
}

Accuracy Judge(bool singular, double backwardError, double conditionEstimate) {
  Accuracy acc;
  acc.backwardError = backwardError;
  acc.conditionEstimate = singular ? HUGE_VAL : conditionEstimate;
  acc.forwardError =
      singular ? HUGE_VAL : acc.conditionEstimate * std::max(backwardError, DBL_EPSILON);
  if (backwardError != backwardError) acc.forwardError = backwardError;
  acc.digits = singular ? 0 : DigitsFor(acc.forwardError);
  if (singular) {
    acc.verdict = Verdict::kSingular;
  } else if (!(backwardError <= kUnstableBackwardError)) {
    acc.verdict = Verdict::kUnstable;
  } else if (acc.digits < kTrustedDigits) {
    acc.verdict = Verdict::kIllConditioned;
  }
  return acc;
}

namespace {

constexpr std::size_t kSlice = 256;
constexpr int kFewestResidualThreads = 3;

int NormsMembers(std::size_t rows, std::size_t cols, int threads) {
  const std::size_t slices = (cols + kSlice - 1) / kSlice;
  return rows * cols < (1u << 18)
             ? 1
             : std::max(1, std::min(ResolveThreadCount(threads), static_cast<int>(slices)));
}

// Norms' one pass, in slices of kSlice columns taken by the members in turn:
// each column sums its rows in order, and each row adds up its slices' parts
// in slice order, so the norms do not depend on the thread count.
MatrixNorms NormsPass(const DenseMatrix& a, int threads) {
  const std::size_t rows = static_cast<std::size_t>(a.Rows());
  const std::size_t cols = static_cast<std::size_t>(a.Cols());
  const std::size_t slices = (cols + kSlice - 1) / kSlice;
  const int members = NormsMembers(rows, cols, threads);
  std::vector<double> rowParts(slices * rows), columnSums(cols, 0.0);
  ThreadTeam team(members);
  team.Run([&](int member) {
    for (std::size_t slice = static_cast<std::size_t>(member); slice < slices;
         slice += static_cast<std::size_t>(members)) {
      const std::size_t c0 = slice * kSlice, c1 = std::min(cols, c0 + kSlice);
      double* sums = columnSums.data();
      double* parts = rowParts.data() + slice * rows;
      for (std::size_t i = 0; i < rows; ++i) {
        const double* row = a.Data() + i * cols;
        double s = 0.0;
        for (std::size_t j = c0; j < c1; ++j) {
          const double x = std::fabs(row[j]);
          s += x;
          sums[j] += x;
        }
        parts[i] = s;
      }
    }
  });
  MatrixNorms norms;
  for (double s : columnSums)
    if (!(s <= norms.one)) norms.one = s;
  for (std::size_t i = 0; i < rows; ++i) {
    double s = 0.0;
    for (std::size_t slice = 0; slice < slices; ++slice) s += rowParts[slice * rows + i];
    if (!(s <= norms.infinity)) norms.infinity = s;
  }
  return norms;
}

// FactorFigures before the product with ||A||_1: `condition` holds the
// estimate of ||A^-1||_1. Uses up the factors (InvertDivisors).
FactorFigures FactorsAndInverseNorm(double* lu, const std::int32_t* exchanges, int n, int threads) {
  const Factors factors{lu, exchanges, n};
  FactorFigures figures;
  figures.zeroPivot = HasZeroPivot(factors);
  if (figures.zeroPivot) return figures;
  figures.condition = InvertAndEstimateInverseOneNorm(lu, exchanges, n, threads);
  return figures;
}

}  // namespace

MatrixNorms Norms(const DenseMatrix& a, int threads) {
  return NormsPass(a, threads);
}

Accuracy AssessSolution(const DenseMatrix& a, const DenseVector& b, FactoredSolution& solved,
                        const DenseVector& residual, int threads) {
  const Factors factors{solved.lu.Data(), solved.exchanges.data(), b.Length()};
  const bool singular = HasZeroPivot(factors) || !AllFinite(solved.x);
  if (!singular) InvertDivisors(solved.lu.Data(), b.Length(), threads);
  const MatrixNorms norms = Norms(a, threads);
  const double r = LargestMagnitude(residual);
  const double scale = norms.infinity * LargestMagnitude(solved.x) + LargestMagnitude(b);
  // 0 / 0 only when A x and b are both zero, which x solves exactly.
  const double eta = scale == 0.0 && r == 0.0 ? 0.0 : r / scale;
  const double condition =
      singular ? HUGE_VAL : norms.one * EstimateInverseOneNorm(factors, threads);
  return Judge(singular, eta, condition);
}

Accuracy AssessSolution(const DenseVector& b, const DenseVector& x, const DenseVector& residual,
                        const MatrixNorms& norms, const FactorFigures& factors) {
  const bool singular = factors.zeroPivot || !AllFinite(x);
  const double r = LargestMagnitude(residual);
  const double scale = norms.infinity * LargestMagnitude(x) + LargestMagnitude(b);
  const double eta = scale == 0.0 && r == 0.0 ? 0.0 : r / scale;
  return Judge(singular, eta, singular ? HUGE_VAL : factors.condition);
}

JudgedSolution SubstituteAndJudge(const DenseMatrix& a, const DenseVector& b,
                                  Elimination& eliminated, int threads,
                                  const std::function<void(const DenseVector& x)>& substituted) {
  const int n = b.Length();
  const int all = ResolveThreadCount(threads);
  // The estimate needs only the factors; the back substitution is one thread
  // on a chain of dependent adds, so the threads the residual takes next can
  // work out the norms meanwhile. The figures do not depend on how the
  // threads are shared.
  const bool beside = all >= 2 && n >= kBesideFrom;
  // The norms and the residual are two passes over a, the estimate four to
  // six over the factors that meet at barriers: at n = 2000 three threads
  // finish the first well before the second, and more only take cores from
  // the estimate, whose barriers wait for any member put aside for them. In
  // larger runs the estimate catches up (fewer barriers per row), so they
  // get a thread per thousand rows, up to half of them.
  const int residualThreads =
      beside ? std::min(all - all / 2, std::max(kFewestResidualThreads, n / 1000)) : all;
  const int estimateThreads = beside ? all - residualThreads : all;
  const bool normsBeside = beside && residualThreads >= 2;
  MatrixNorms norms;
  DenseVector x(n);
  std::optional<DenseVector> residual;
  FactorFigures figures;
  const auto substitute = [&] {
    BackSubstitute(eliminated.lu, eliminated.b, x);
    if (substituted) substituted(x);
    residual.emplace(Subtract(Multiply(a, x, residualThreads), b));
  };
  const auto estimate = [&] {
    figures = FactorsAndInverseNorm(eliminated.lu.Data(), eliminated.exchanges.data(), n,
                                    estimateThreads);
  };
  if (beside) {
    ThreadTeam team(normsBeside ? 3 : 2);
    team.Run([&](int member) {
      if (member == 0) {
        substitute();
      } else if (member == 1) {
        estimate();
      } else {
        norms = Norms(a, residualThreads - 1);
      }
    });
  } else {
    substitute();
    estimate();
  }
  if (!normsBeside) norms = Norms(a, all);
  if (!figures.zeroPivot) figures.condition = norms.one * figures.condition;
  const Accuracy accuracy = AssessSolution(b, x, *residual, norms, figures);
  return {std::move(x), std::move(*residual), accuracy};
}

}  // namespace solve
