// Whether a solution can be trusted, and the figures behind the verdict.
//
//   std::optional<solve::FactoredSolution> s = solve::SolveSystemKeepingFactors(a, b, {});
//   solve::DenseVector r = solve::Subtract(solve::Multiply(a, s->x), b);
//   solve::Accuracy acc = solve::AssessSolution(a, b, *s, r);  // uses up s->lu
//   if (acc.verdict != solve::Verdict::kFine) Warn(solve::VerdictName(acc.verdict));
//
// The backward error eta = ||b - A x||inf / (||A||inf ||x||inf + ||b||inf)
// says how far the elimination itself went wrong: x solves exactly a system
// within eta of the one given. The condition estimate (condition_estimate.h)
// says how much the data magnify that: about condition x eta is the relative
// error to expect in x.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"
#include "solve/core/kernel/eliminate.h"

namespace solve {

// In the order they win: a singular system is not also called unstable.
enum class Verdict {
  kFine,
  kIllConditioned,  // fewer than kTrustedDigits correct digits to expect
  kUnstable,        // eta above kUnstableBackwardError
  kSingular,        // a zero pivot with no row to exchange, or unknowns not finite
};

// "fine", "ill-conditioned", "unstable" or "singular".
std::string_view VerdictName(Verdict verdict);

// A stable elimination leaves eta within a modest multiple of n times the
// machine epsilon; this is a million times the epsilon and more.
inline constexpr double kUnstableBackwardError = 1e-10;
inline constexpr int kTrustedDigits = 6;
inline constexpr int kMostDigits = 15;

struct Accuracy {
  double backwardError = 0.0;      // eta, as above; NaN when it cannot be formed
  double conditionEstimate = 0.0;  // of ||A||_1 ||A^-1||_1; inf when singular
  // condition x max(eta, epsilon): the residual of a double solution is
  // never known below the epsilon, however small it comes out.
  double forwardError = 0.0;
  int digits = kMostDigits;  // correct significant digits to expect, 0 to kMostDigits
  Verdict verdict = Verdict::kFine;
};

// Forward error, digits and verdict from the figures.
Accuracy Judge(bool singular, double backwardError, double conditionEstimate);

// The figures for a solved system: a and b as given, the solve with its
// factors, and the residual A x - b, with `threads` threads (0: all); they
// do not depend on the count. The factors are used up: their divisors are
// turned into reciprocals (InvertDivisors).
Accuracy AssessSolution(const DenseMatrix& a, const DenseVector& b, FactoredSolution& solved,
                        const DenseVector& residual, int threads = 0);

// One line for the user when the verdict is not fine ("" when it is): what
// is wrong and the figures, e.g. "the system is ill-conditioned: condition
// estimate 3.54e+13, about 2 correct digits to expect (backward error
// 1.2e-17)".
std::string VerdictMessage(const Accuracy& accuracy);

// A figure as the messages show it: 3 significant digits, "inf", "nan".
std::string FigureText(double value);

struct MatrixNorms {
  double one = 0.0;       // the largest column sum of |a(i, j)|
  double infinity = 0.0;  // the largest row sum
};
MatrixNorms Norms(const DenseMatrix& a, int threads = 0);

// AssessSolution in two parts, for a run that works out the first beside the
// back substitution (SubstituteAndJudge). First what needs only the factors:
// whether a pivot is zero and, when none is, ||A||_1 times the estimate of
// ||A^-1||_1.
struct FactorFigures {
  bool zeroPivot = false;
  double condition = 0.0;  // meaningful without a zero pivot
};

// Then AssessSolution's figures, bit for bit, from those, a's norms, b, x and
// the residual A x - b.
Accuracy AssessSolution(const DenseVector& b, const DenseVector& x, const DenseVector& residual,
                        const MatrixNorms& norms, const FactorFigures& factors);

// A run's steps once its elimination is done: x by BackSubstitute, the
// residual A x - b against a and b as given, and the verdict, whose
// condition estimate and a's norms run beside the back substitution from
// order kBesideFrom on (the norms on the threads that the residual takes
// afterwards, so the copy the elimination works on can be a plain one).
// Everything comes out as SolveSystemKeepingFactors, Multiply and
// AssessSolution give it, bit for bit. `substituted`, when set, is called on
// the calling thread with x once it is known, before the residual is worked
// out. Uses up the factors.
inline constexpr int kBesideFrom = 512;  // below, a thread costs more than it saves
struct JudgedSolution {
  DenseVector x;
  DenseVector residual;
  Accuracy accuracy;
};
JudgedSolution SubstituteAndJudge(
    const DenseMatrix& a, const DenseVector& b, Elimination& eliminated, int threads = 0,
    const std::function<void(const DenseVector& x)>& substituted = {});

}  // namespace solve
