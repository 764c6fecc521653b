// Whether a solve's answer can be trusted, and the figures behind the
// verdict: the backward error eta = ||B - A X||inf / (||A||inf ||X||inf +
// ||B||inf), from the A and B the solve started from; an estimate of the
// 1-norm condition number from the factors the elimination produced
// (Hager's method with Higham's refinements: a few solves with A and its
// transpose, O(n^2) after the O(n^3) elimination); and from these the
// forward error to expect and its correct digits.
//
//   velna::EvaluateResult r = velna::EvaluateMatrix(ws, n);
//   if (r.ok && r.accuracy.verdict != velna::Verdict::kFine)
//     Warn(velna::AccuracyWarning(r.accuracy));
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velna {

// A singular system fails the solve ("Can't Evaluate Matrix") before any
// verdict; a solved one is one of these, the later ones winning.
enum class Verdict {
  kFine,
  kIllConditioned,  // fewer than kTrustedDigits correct digits to expect
  kUnstable,        // eta above kUnstableBackwardError
};

std::string_view VerdictName(Verdict verdict);  // "fine", "ill-conditioned", "unstable"

// A stable elimination leaves eta within a modest multiple of n times the
// machine epsilon; this is a million times the epsilon and more.
inline constexpr double kUnstableBackwardError = 1e-10;
inline constexpr int kTrustedDigits = 6;
inline constexpr int kMostDigits = 15;

struct Accuracy {
  double backwardError = 0.0;      // eta; NaN when it cannot be formed
  double conditionEstimate = 0.0;  // of ||A||_1 ||A^-1||_1
  // condition x max(eta, epsilon): a double residual is never known better
  // than the epsilon, however small it comes out.
  double forwardError = 0.0;
  int digits = kMostDigits;  // correct significant digits to expect, 0 to kMostDigits
  Verdict verdict = Verdict::kFine;
};

// Forward error, digits and verdict from the figures.
Accuracy Judge(double backwardError, double conditionEstimate);

// The warning for a verdict that is not fine, with the condition estimate
// and the digits to expect; "" for fine.
std::string AccuracyWarning(const Accuracy& accuracy);

// A lower bound of ||M||_1 for the n x n matrix M that `apply` (count
// vectors of n, one after the other) and `applyTransposed` multiply their
// argument by, in place; nearly always within a small factor. At most 5
// calls of apply (the first with 2 vectors) and 5 of applyTransposed.
// n = 0 gives 0.
double EstimateOneNorm(int n, const std::function<void(double*, int)>& apply,
                       const std::function<void(double*)>& applyTransposed);

namespace detail {

// Solves with A and with its transpose through the factors of a solve (see
// AssessSolve): v (n values) <- A^-1 v or A^-T v. Building it moves the
// numerators left of the diagonal of lu along with the later exchanges, in
// place, into the rows of P A = L U.
class Factors {
 public:
  Factors(double* lu, std::size_t ld, const int* pivots, int n);
  void Solve(double* v, int count = 1) const;  // count vectors one after the other
  void SolveTransposed(double* v) const;

 private:
  const double* u_;  // lu
  std::size_t ld_;
  const int* pivots_;
  std::size_t n_;
  std::vector<double> reciprocal_;  // of the diagonal of U
};

// The figures of a solved system (0-based, row-major with leading dimension
// ld): `lu` as the elimination left it (U on and above the diagonal, each
// A(i, k) of step k left of it), `pivots` its exchanges, `a` and `b` the
// system it started from and `x` the solution. The entries of lu left of
// the diagonal are used up (see Factors); the rest is only read.
Accuracy AssessSolve(double* lu, std::size_t ld, const int* pivots, const double* a,
                     const double* b, const double* x, int n);

}  // namespace detail
}  // namespace velna
