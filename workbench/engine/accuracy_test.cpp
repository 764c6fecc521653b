/*
 * Checks the accuracy verdicts at three levels: whole solves through EvaluateMatrix, the factor
 * solves and the norm estimator on their own, and the pure arithmetic from figures to digits and
 * warning text. The matrix builders at the top supply systems whose conditioning or pivot growth
 * is known beforehand, and the table-driven tests push them through the engine. Random data comes
 * from fixed seeds, so a failing case can be run again. Matrices are flat, row-major and 0-based
 * here, while the workspace accessors count from 1.
 */
#include "workbench/engine/accuracy.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "workbench/engine/solver.h"
#include "workbench/engine/solver_kernels.h"
#include "workbench/engine/testing/workspace_fixture.h"

namespace velna {
namespace {

std::vector<double> Hilbert(int n) {
  std::vector<double> h(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) h[i * n + j] = 1.0 / (i + j + 1);
  return h;
}

long double Binomial(int n, int k) {
  long double c = 1;
  // Multiplying before dividing keeps c whole: after step i it is C(n - k + i, i). C(5, 2) goes 1
  // * 4 / 1 = 4, then 4 * 5 / 2 = 10. With k = 0 the loop is skipped and the result is 1.
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

// ||H||_1 ||H^-1||_1 from the closed form of the inverse (1-based):
// (-1)^(i+j) (i+j-1) C(n+i-1, n-j) C(n+j-1, n-i) C(i+j-2, i-1)^2.
double HilbertCondition(int n) {
  long double largest = 0, norm = 0;
  for (int j = 1; j <= n; ++j) {
    long double column = 0;
    for (int i = 1; i <= n; ++i) {
      const long double c = Binomial(i + j - 2, i - 1);
      // The sign of the closed form is left out because the 1-norm adds magnitudes. For n = 2 the
      // inverse is {4, -6; -6, 12}, so the columns give 10 and 18.
      column += (i + j - 1) * Binomial(n + i - 1, n - j) * Binomial(n + j - 1, n - i) * c * c;
    }
    largest = std::max(largest, column);
  }
  // Entries of H shrink along each row, so its first column, 1 + 1/2 + ... + 1/n, has the largest
  // sum. For n = 2 that is 1.5, and the condition is 1.5 * 18 = 27.
  for (int i = 1; i <= n; ++i) norm += 1.0L / i;
  return static_cast<double>(norm * largest);
}

std::vector<double> Random(int n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (double& v : a) v = value(rng);
  return a;
}

std::vector<double> RandomVector(int n, std::uint64_t seed) {
  // These are the first n of n * n draws, so the same seed would give exactly the first row of
  // Random(n, seed). Use another seed than the matrix's when the two should be unrelated.
  std::vector<double> v = Random(n, seed);
  v.resize(static_cast<std::size_t>(n));
  return v;
}

// Partial pivoting's worst case: 1 on the diagonal and in the last column,
// -1 below the diagonal. No exchange happens, the last column doubles at
// every step, and the answer loses its digits although A is well
// conditioned.
std::vector<double> Wilkinson(int n) {
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0);
  // At n = 3 the last column becomes 1, 2, 4 during elimination. At n = 60 it reaches 2^59, about
  // 5.8e17, which swamps the original entries in a double.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i * n + j] = i == j || j == n - 1 ? 1.0 : i > j ? -1.0 : 0.0;
  return a;
}

// One system and its expected outcome. The verdict is compared even when solves is false, so such
// rows carry kFine, the default of an Accuracy that was never judged.
struct VerdictCase {
  const char* name;
  int n;
  std::vector<double> a, b;  // b empty: all ones
  bool solves;
  Verdict verdict;
  double knownCondition;  // 0: not checked
};

TEST(SolveAccuracy, VerdictsOfTypicalSystems) {
  // Hilbert 6 has a condition near 2.9e7; times the epsilon that is about 6e-9, so 8 digits and
  // fine. Hilbert 10, near 3.5e13, leaves about 2 digits. With B = 0 both residual and scale are
  // zero, and eta must come out as 0, since a NaN would be judged unstable.
  const VerdictCase cases[] = {
      {"well-conditioned random, n = 4", 4, Random(4, 1), {}, true, Verdict::kFine, 0},
      {"well-conditioned random, n = 150", 150, Random(150, 2), {}, true, Verdict::kFine, 0},
      {"Hilbert 6", 6, Hilbert(6), {}, true, Verdict::kFine, HilbertCondition(6)},
      {"Hilbert 10", 10, Hilbert(10), {}, true, Verdict::kIllConditioned, HilbertCondition(10)},
      {"Hilbert 12", 12, Hilbert(12), {}, true, Verdict::kIllConditioned, HilbertCondition(12)},
      {"partial pivoting's worst growth, n = 60", 60, Wilkinson(60), RandomVector(60, 5), true,
       Verdict::kUnstable, 0},
      // Partial pivoting takes row 2 first, so the tiny entry does no harm.
      {"tiny pivot", 2, {1e-20, 1, 1, 1}, {1, 2}, true, Verdict::kFine, 0},
      {"n = 1", 1, {4}, {2}, true, Verdict::kFine, 1},
      {"B = 0 gives X = 0 exactly", 2, {2, 1, 1, 3}, {0, 0}, true, Verdict::kFine, 0},
      // Singular systems fail the solve itself, as before.
      {"exactly singular", 2, {1, 2, 2, 4}, {3, 6}, false, Verdict::kFine, 0},
      {"a zero row", 3, {1, 2, 3, 0, 0, 0, 4, 5, 7}, {}, false, Verdict::kFine, 0},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> b = c.b.empty() ? std::vector<double>(c.n, 1.0) : c.b;
    EquationWorkspace ws = MakeWorkspace(c.n, c.a, b);
    const EvaluateResult r = EvaluateMatrix(ws, c.n);
    ASSERT_EQ(r.ok, c.solves);
    const Accuracy& acc = r.accuracy;
    EXPECT_EQ(VerdictName(acc.verdict), VerdictName(c.verdict))
        << "eta " << acc.backwardError << " condition " << acc.conditionEstimate << " digits "
        << acc.digits;
    // The band is open on both sides: the estimator gives a lower bound, but it works on rounded
    // factors, which for a nearly singular matrix can push the figure above the true condition.
    if (c.knownCondition > 0) {
      EXPECT_GE(acc.conditionEstimate, c.knownCondition / 10);
      EXPECT_LE(acc.conditionEstimate, c.knownCondition * 10);
    }
    if (!c.solves) {
      EXPECT_EQ(r.message, kCantEvaluateMessage);
    }
  }
}

// The X box's text does not depend on the verdict, and A and B come back.
TEST(SolveAccuracy, IllConditionedSolveKeepsItsTextAndRestoresTheSystem) {
  EquationWorkspace ws = MakeWorkspace(10, Hilbert(10), std::vector<double>(10, 1.0));
  EquationWorkspace plain = ws;
  const EvaluateResult judged = EvaluateMatrix(ws, 10);
  ASSERT_TRUE(judged.ok);
  ASSERT_EQ(judged.accuracy.verdict, Verdict::kIllConditioned);
  EXPECT_EQ(judged.text, ResultText(ws.matX, 10));
  // The comparisons are exact on purpose: the system must come back unchanged, not merely close.
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(ws.matB(i), 1.0);
    for (int j = 1; j <= 10; ++j) EXPECT_EQ(ws.matA(i, j), plain.matA(i, j));
  }
}

TEST(SolveAccuracy, NoSizeNoVerdict) {
  // The stored system is solvable, so the failure comes from the size 0 alone. The verdict then
  // still reads kFine, which is why callers must look at ok first.
  EquationWorkspace ws = MakeWorkspace(2, {2, 1, 1, 3}, {3, 5});
  const EvaluateResult r = EvaluateMatrix(ws, 0);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.arithmeticFault);
  EXPECT_EQ(r.accuracy.verdict, Verdict::kFine);
}

// The solves through the factors against A itself, with exchanges at most
// steps: the residuals of A x = v and A^T z = v are at rounding level.
TEST(SolveAccuracy, FactorsSolveWithAAndItsTranspose) {
  for (int n : {1, 2, 5, 40, 131}) {
    SCOPED_TRACE(n);
    const std::vector<double> a = Random(n, 10 + n);
    // The elimination overwrites its input, so it gets a copy and a stays intact for the residuals
    // below.
    std::vector<double> lu = a, b(n, 1.0);
    std::vector<int> pivots(n, -1);
    ASSERT_TRUE(detail::EliminateBlocked(lu.data(), n, b.data(), n, pivots.data()));
    int exchanges = 0;
    for (int k = 0; k < n; ++k) exchanges += pivots[k] != k;
    if (n > 5) {
      EXPECT_GT(exchanges, n / 2);
    }
    // Building f rearranges lu in place and keeps pointers to lu and pivots. Both must outlive f,
    // and a second Factors over the same lu would swap the numerators again.
    const detail::Factors f(lu.data(), n, pivots.data(), n);
    std::mt19937_64 rng(n);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = value(rng);
    for (bool transposed : {false, true}) {
      std::vector<double> x = v;
      transposed ? f.SolveTransposed(x.data()) : f.Solve(x.data());
      if (!transposed) {
        // Two vectors at once give each one's own result.
        std::vector<double> two(2 * n);
        // The first vector is v reversed and the second is v itself, so mixing up the two would
        // show in the second result. Exact equality holds because each vector goes through the
        // same operations in the same order, whatever the count.
        for (int i = 0; i < n; ++i) two[i] = v[n - 1 - i], two[n + i] = v[i];
        f.Solve(two.data(), 2);
        EXPECT_TRUE(std::equal(x.begin(), x.end(), two.begin() + n));
      }
      double largest = 0, worst = 0;
      for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int j = 0; j < n; ++j) s += (transposed ? a[j * n + i] : a[i * n + j]) * x[j];
        worst = std::max(worst, std::fabs(s - v[i]));
        largest = std::max(largest, std::fabs(x[i]));
      }
      // Entries of A are at most 1 in size, so a row of A x can reach n * largest; the allowed
      // residual grows with that bound.
      EXPECT_LT(worst, 1e-12 * largest * n) << (transposed ? "transposed" : "as is");
    }
  }
}

// The estimator on matrices whose 1-norm is known: never above, and close.
TEST(EstimateOneNorm, IsALowerBoundCloseToTheNorm) {
  std::vector<std::vector<double>> lastColumnLargest(6, std::vector<double>(6, 0.1));
  // The last column sums to 18 against 0.6 for the others. The even starting vector yields only
  // 2.5, so the estimator has to climb to column 5 to pass.
  for (auto& row : lastColumnLargest) row[5] = -3.0;
  std::vector<std::vector<double>> random(30, std::vector<double>(30));
  const std::vector<double> values = Random(30, 3);
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) random[i][j] = values[i * 30 + j];
  const struct {
    const char* name;
    std::vector<std::vector<double>> m;
  } cases[] = {
      {"1 x 1", {{-2.5}}},
      {"diagonal", {{1, 0, 0}, {0, -7, 0}, {0, 0, 2}}},
      {"the last column is the largest", lastColumnLargest},
      {"random 30 x 30", random},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.m.size();
    const auto product = [&](bool transposed, double* v) {
      // The product is gathered in y first, since v is both input and output and later rows still
      // need its old values.
      std::vector<double> y(n, 0.0);
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) y[i] += (transposed ? c.m[j][i] : c.m[i][j]) * v[j];
      std::copy(y.begin(), y.end(), v);
    };
    const auto apply = [&](double* v, int count) {
      for (int k = 0; k < count; ++k) product(false, v + k * n);
    };
    const auto applyTransposed = [&](double* v) { product(true, v); };
    double norm = 0;
    for (std::size_t j = 0; j < n; ++j) {
      double column = 0;
      for (std::size_t i = 0; i < n; ++i) column += std::fabs(c.m[i][j]);
      norm = std::max(norm, column);
    }
    const double estimate = EstimateOneNorm(static_cast<int>(n), apply, applyTransposed);
    // The tiny slack covers rounding in the sums; apart from it the estimate may not exceed the
    // norm.
    EXPECT_LE(estimate, norm * (1 + 1e-12));
    EXPECT_GE(estimate, norm / 3);
  }
}

// Digits are the floor of -log10(condition * max(eta, epsilon)), held to 0 to 15. A condition of
// 1e9 gives 2.2e-7 and 6 digits, 1e10 gives 5. In the unstable row 1e-3 * 1e12 = 1e9 is clamped to
// 0. NaN fails the comparison with the limit and so counts as unstable.
TEST(Judge, DigitsAndTheVerdictFromTheFigures) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    double eta, condition;
    int digits;
    Verdict verdict;
  } cases[] = {
      {"exact residual: the epsilon still counts", 0.0, 1.0, 15, Verdict::kFine},
      {"six digits is enough", 1e-16, 1e9, 6, Verdict::kFine},
      {"five is not", 1e-16, 1e10, 5, Verdict::kIllConditioned},
      {"eta raises the forward error", 1e-11, 1e6, 5, Verdict::kIllConditioned},
      {"eta above the line wins", 1e-3, 1e12, 0, Verdict::kUnstable},
      {"eta that cannot be formed", nan, 1.0, 0, Verdict::kUnstable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Accuracy acc = Judge(c.eta, c.condition);
    EXPECT_EQ(acc.digits, c.digits);
    EXPECT_EQ(VerdictName(acc.verdict), VerdictName(c.verdict));
  }
  EXPECT_EQ(Judge(0.0, 10.0).forwardError, 10.0 * DBL_EPSILON);
}

TEST(AccuracyWarning, NamesTheVerdictWithTheConditionAndTheDigits) {
  // An eta below the epsilon is raised to it: 3.5e13 * 2.2e-16 is about 7.8e-3, hence 2 digits.
  Accuracy acc = Judge(1e-17, 3.5e13);
  const std::string ill = AccuracyWarning(acc);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(ill.rfind("The system is ill-conditioned", 0), 0u) << ill;
  EXPECT_NE(ill.find("Condition estimate: 3.5e+13"), std::string::npos) << ill;
  EXPECT_NE(ill.find("Correct digits to expect: about 2"), std::string::npos) << ill;
  acc = Judge(0.25, 4);
  EXPECT_EQ(AccuracyWarning(acc).rfind("The elimination was unstable", 0), 0u);
  EXPECT_EQ(AccuracyWarning(Judge(1e-17, 2)), "");
}

}  // namespace
}  // namespace velna
