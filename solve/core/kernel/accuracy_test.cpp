/*
 * Checks the solves through kept factors, the one-norm estimator and the verdict on a solution, on
 * systems small enough to work by hand and on ones large enough to be shared among threads.
 * Systems start as nested vectors, which Mat copies into the solver's matrix, so expected
 * residuals and norms can be worked out by plain loops on the original numbers. Where a result
 * must not depend on the thread count, one run serves as reference and the others are compared
 * with it by memcmp. Calls that use up factors get a fresh copy or come last, after whatever still
 * needs the factors. The random inputs have fixed seeds, so a failure can be repeated.
 */
#include "solve/core/kernel/accuracy.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "solve/core/kernel/condition_estimate.h"
#include "solve/core/kernel/eliminate.h"
#include "solve/core/kernel/residual.h"

namespace solve {
namespace {

using Rows = std::vector<std::vector<double>>;

// Takes the order from the number of rows, so each row must hold at least that many entries; no
// rows give a 0 x 0 matrix.
DenseMatrix Mat(const Rows& rows) {
  const int n = static_cast<int>(rows.size());
  DenseMatrix a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a.Set(i, j, rows[i][j]);
  return a;
}

// With 0-based indices the entry is 1 / (i + j + 1). Most entries are rounded to double, so the
// matrix solved is only close to the exact one that HilbertCondition describes.
Rows Hilbert(int n) {
  Rows h(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) h[i][j] = 1.0 / (i + j + 1);
  return h;
}

// After step i, c is C(n - k + i, i), a whole number, so each division comes out even as long as
// the product fits the long double's precision. Binomial(5, 2) goes 1 * 4 / 1 = 4, then 4 * 5 / 2
// = 10. k = 0 skips the loop and gives 1.
long double Binomial(int n, int k) {
  long double c = 1;
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

// ||H||_1 ||H^-1||_1 from the closed form of the inverse (1-based):
// (-1)^(i+j) (i+j-1) C(n+i-1, n-j) C(n+j-1, n-i) C(i+j-2, i-1)^2.
double HilbertCondition(int n) {
  // For n = 2 the inverse is {{4, -6}, {-6, 12}}: its column sums of magnitudes are 10 and 18, the
  // matrix's own norm is 1 + 1/2, and the result is 1.5 * 18 = 27.
  long double largest = 0, norm = 0;
  for (int j = 1; j <= n; ++j) {
    long double column = 0;
    for (int i = 1; i <= n; ++i) {
      const long double c = Binomial(i + j - 2, i - 1);
      // The sign (-1)^(i+j) is left out because the norm adds magnitudes.
      column += (i + j - 1) * Binomial(n + i - 1, n - j) * Binomial(n + j - 1, n - i) * c * c;
    }
    largest = std::max(largest, column);
  }
  for (int i = 1; i <= n; ++i) norm += 1.0L / i;  // the first column is the largest
  return static_cast<double>(norm * largest);
}

// Random entries in [-1, 1]; `boost` on the diagonal makes them well
// conditioned. With `exchanges`: row 0 starts 0 0, so steps 0 and 1 both
// exchange, with row 1 in common; rows i and i+1 equal up to column i+1 make
// the pivot of step i+1 exactly zero; some leading zeros skip rows.
Rows RandomRows(int n, std::uint64_t seed, double boost, bool exchanges) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Rows a(n, std::vector<double>(n));
  // All entries are drawn before the exchanges are arranged, so one seed gives the same starting
  // entries with the flag on or off.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i][j] = value(rng) + (i == j ? boost : 0.0);
  // Up to order 3 the flag changes nothing: the pairs below need a row i + 1 and one more beneath
  // it to exchange with, and i starts at 1.
  if (exchanges && n > 3) {
    a[0][0] = a[0][1] = 0.0;
    // The stride is 3 to 9, so pairs do not overlap. Row i + 1 repeats row i up to its own
    // diagonal, so subtracting row i once clears both columns i and i + 1 there and leaves a zero
    // pivot.
    for (int i = 1; i + 2 < n; i += 3 + static_cast<int>(rng() % 7))
      for (int k = 0; k <= i + 1; ++k) a[i + 1][k] = a[i][k];
    // This has to follow the copying. Row 2 was just made equal to row 1 in columns 0 to 2; with
    // its first entry zeroed, step 0 subtracts nothing from it, so it keeps a nonzero entry in
    // column 1 for step 1 to exchange in.
    for (int i = 2; i < n; i += 5) a[i][0] = 0.0;
  }
  return a;
}

DenseVector Ones(int n) {
  DenseVector v(n);
  for (int i = 0; i < n; ++i) v.Set(i, 1.0);
  return v;
}

// An empty vector gives 0. The entries must be numbers, as std::max(m, x) keeps m when x is NaN.
double LargestMagnitude(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The solves through the factors, checked against A itself: the residual of
// A x = v and of A^T z = v must be at rounding level, and the bits must not
// depend on the thread count.
TEST(SolveWithFactorsTest, SolvesWithAAndItsTransposeAtAnyThreadCount) {
  const struct {
    const char* name;
    int n;
    bool exchanges;
  } cases[] = {
      {"small, no exchange", 7, false},    {"small, exchanges and skipped rows", 9, true},
      {"blocks, no exchange", 300, false}, {"blocks, exchanges and skipped rows", 301, true},
      {"shared among threads", 700, true}, {"shared among four members", 1100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rows rows = RandomRows(c.n, 7 + c.n, 4.0, c.exchanges);
    const DenseMatrix a = Mat(rows);
    std::optional<FactoredSolution> s = SolveSystemKeepingFactors(a, Ones(c.n), {});
    ASSERT_TRUE(s.has_value());
    if (c.exchanges) {
      // Confirms that the input does force the overlapping exchanges: step 0 moves the row
      // starting 0 0 down to row 1, and step 1 must then swap it with row 2. Without this the case
      // could pass while testing less than its name says.
      ASSERT_EQ(s->exchanges[1], 2);
    }
    // Must run before the solves and only once, as it rewrites the divisors in place and a second
    // call would invert them again.
    InvertDivisors(s->lu.Data(), c.n, 3);
    // Holds pointers into s, so s has to stay alive and its factors unmoved while f is in use.
    const Factors f{s->lu.Data(), s->exchanges.data(), c.n};

    std::mt19937_64 rng(c.n);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> v(c.n);
    for (double& x : v) x = value(rng);
    for (bool transposed : {false, true}) {
      SCOPED_TRACE(transposed ? "transposed" : "as is");
      std::vector<double> first;
      for (int threads : {1, 2, 7}) {
        // The solves overwrite their argument, so each run starts from a new copy of v.
        std::vector<double> x = v;
        if (transposed)
          SolveTransposedWithFactors(f, x.data(), threads);
        else
          SolveWithFactors(f, x.data(), threads);
        // The single-thread run comes first and becomes the reference for 2 and 7 threads, and for
        // the residual check below.
        if (first.empty()) first = x;
        ASSERT_EQ(std::memcmp(x.data(), first.data(), x.size() * sizeof(double)), 0)
            << "threads=" << threads;
      }
      if (!transposed) {
        // Two vectors in one pass give each one's single result.
        std::vector<double> two(2 * c.n);
        // The two vectors lie one after the other, n entries each. The first is v reversed, so a
        // result that mixed the two up would differ from the single solve of v.
        for (int i = 0; i < c.n; ++i) two[i] = v[c.n - 1 - i], two[c.n + i] = v[i];
        SolveWithFactors(f, two.data(), 2, 2);
        ASSERT_EQ(std::memcmp(two.data() + c.n, first.data(), first.size() * sizeof(double)), 0);
      }
      std::vector<double> r(c.n);
      for (int i = 0; i < c.n; ++i) {
        double sum = 0;
        // Uses the entries as generated, not the factors, so an error in the factors themselves
        // shows up here too. Swapping the indices gives the product with the transpose.
        for (int j = 0; j < c.n; ++j) sum += (transposed ? rows[j][i] : rows[i][j]) * first[j];
        r[i] = sum - v[i];
      }
      // The bound grows with the solution and the order, as rounding does: at n = 300 it is 3e-8
      // times the largest unknown.
      EXPECT_LT(LargestMagnitude(r), 1e-10 * LargestMagnitude(first) * c.n);
    }
  }
}

// Each divisor left of the diagonal becomes its correctly rounded reciprocal,
// or NaN where it is zero (of either sign) or NaN, with every length of row
// (the vector path's tails), specials and extremes included; above and on
// the diagonal nothing changes. Shared among four members at n = 1100.
TEST(SolveWithFactorsTest, InvertDivisorsGivesTheReciprocalsOrNaN) {
  // Chosen for what 1 / e does with them: infinities give zeros that keep the sign, 1e-310 and
  // 5e-324 overflow to infinity, 1e308 gives a subnormal, and 3.0 has to be rounded.
  const double specials[] = {0.0,
                             -0.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             HUGE_VAL,
                             -HUGE_VAL,
                             1e-310,
                             5e-324,
                             1e308,
                             -1e-300,
                             3.0,
                             -std::numeric_limits<double>::quiet_NaN()};
  for (const int n : {37, 1100}) {
    std::vector<double> before(static_cast<std::size_t>(n) * n);
    std::mt19937_64 rng(n);
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    // Each seventh entry is a special, and the eleven specials repeat after 77 entries. For
    // example, k = 10 takes specials[1], which is -0.0. As 77 and 37 share no factor, at n = 37
    // the specials drift across the columns rather than staying in a few.
    for (std::size_t k = 0; k < before.size(); ++k)
      before[k] = k % 7 == 3 ? specials[k / 7 % std::size(specials)] : value(rng);
    for (int threads : {1, 2, 7}) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", threads " + std::to_string(threads));
      std::vector<double> lu = before;
      InvertDivisors(lu.data(), n, threads);
      int wrong = 0;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          const double e = before[static_cast<std::size_t>(j) * n + i];
          // Row j, column i, so i < j is left of the diagonal. The wanted NaN is the one bit
          // pattern of NAN, so a NaN divisor with its sign set must come out as that same pattern.
          const double want = i >= j ? e : e == 0.0 || e != e ? NAN : 1.0 / e;
          const double got = lu[static_cast<std::size_t>(j) * n + i];
          // The increment sits in the condition so that each mismatch is counted but only the
          // first five are printed; at n = 1100 there are over a million entries.
          if (std::memcmp(&got, &want, sizeof got) != 0 && wrong++ < 5)
            ADD_FAILURE() << "row " << j << ", column " << i << ": " << got << " for " << e;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Inverting the divisors on the estimate's own team changes neither the
// factors it leaves nor the estimate, whatever the thread count.
TEST(SolveWithFactorsTest, InvertingOnTheEstimatesTeamGivesTheSameBits) {
  for (const int n : {300, 700, 1100}) {
    const DenseMatrix a = Mat(RandomRows(n, 3 + n, 4.0, true));
    std::optional<FactoredSolution> s = SolveSystemKeepingFactors(a, Ones(n), {});
    ASSERT_TRUE(s.has_value());
    // The reference inverts on one thread and estimates in a separate call. It works on a copy so
    // that s->lu keeps the divisors as the elimination left them, for the runs below.
    DenseMatrix apart(s->lu);
    InvertDivisors(apart.Data(), n, 1);
    const double expected = EstimateInverseOneNorm({apart.Data(), s->exchanges.data(), n}, 1);
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(n) * n;
    for (int threads : {1, 2, 7}) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", threads " + std::to_string(threads));
      DenseMatrix together(s->lu);
      const double got =
          InvertAndEstimateInverseOneNorm(together.Data(), s->exchanges.data(), n, threads);
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
      // The whole n x n block is compared, so a write on or above the diagonal would show as well
      // as a wrong reciprocal.
      EXPECT_EQ(std::memcmp(together.Data(), apart.Data(), bytes), 0);
    }
  }
}

// The estimator on matrices whose 1-norm is known: never above it, and close.
TEST(EstimateOneNormTest, IsALowerBoundCloseToTheNorm) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Rows random(30, std::vector<double>(30));
  for (auto& row : random)
    for (double& x : row) x = value(rng);
  // Column sums are 0.6 for the first five columns and 18 for the last, and the largest column is
  // negative, so its magnitudes have to be used.
  Rows lastColumnLargest(6, std::vector<double>(6, 0.1));
  for (auto& row : lastColumnLargest) row[5] = -3.0;
  const struct {
    const char* name;
    Rows b;
  } cases[] = {
      {"1 x 1", {{-2.5}}},
      {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"diagonal", {{1, 0, 0}, {0, -7, 0}, {0, 0, 2}}},
      {"the last column is the largest", lastColumnLargest},
      {"random 30 x 30", random},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.b.size();
    // The product goes into y first, because each entry of the result needs all of the old v,
    // which is then overwritten as the estimator expects.
    const auto product = [&](bool transposed, double* v) {
      std::vector<double> y(n, 0.0);
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) y[i] += (transposed ? c.b[j][i] : c.b[i][j]) * v[j];
      std::copy(y.begin(), y.end(), v);
    };
    // The plain product may be asked for several vectors at once, stored end to end; the
    // transposed one gets a single vector.
    const auto apply = [&](double* v, int count) {
      for (int k = 0; k < count; ++k) product(false, v + k * n);
    };
    const auto applyTransposed = [&](double* v) { product(true, v); };
    double norm = 0;
    for (std::size_t j = 0; j < n; ++j) {
      double column = 0;
      for (std::size_t i = 0; i < n; ++i) column += std::fabs(c.b[i][j]);
      norm = std::max(norm, column);
    }
    const double estimate = EstimateOneNorm(static_cast<int>(n), apply, applyTransposed);
    // An estimate from actual products cannot exceed the norm except by rounding, which the small
    // slack allows for. The lower limit accepts an estimate as small as a third of the norm.
    EXPECT_LE(estimate, norm * (1 + 1e-12));
    EXPECT_GE(estimate, norm / 3);
  }
  // Order 0 must be answered without a product, since both callables are null.
  EXPECT_EQ(EstimateOneNorm(0, nullptr, nullptr), 0.0);
}

// Shared by the test of the verdicts and the one that compares SubstituteAndJudge with the plain
// steps. Only the first looks at knownCondition.
struct VerdictCase {
  const char* name;
  Rows a;
  std::vector<double> b;  // empty: all ones
  Verdict verdict;
  double knownCondition;  // 0: not checked
};

// Runs the plain steps in the order they need: solve, residual from the untouched a and b, then
// AssessSolution, which uses up the factors. The solve must return a result for these rows, as *s
// is read directly; singular systems do return one, with the trouble left for the verdict.
Accuracy Assess(const Rows& rows, std::vector<double> bValues, int threads) {
  const int n = static_cast<int>(rows.size());
  if (bValues.empty()) bValues.assign(n, 1.0);
  const DenseMatrix a = Mat(rows);
  DenseVector b(n);
  for (int i = 0; i < n; ++i) b.Set(i, bValues[i]);
  SolveOptions options;
  options.threads = threads;
  std::optional<FactoredSolution> s = SolveSystemKeepingFactors(a, b, options);
  const DenseVector r = Subtract(Multiply(a, s->x), b);
  return AssessSolution(a, b, *s, r, threads);
}

// In the tiny pivot case the multiplier is 1e20, which swamps the second row: x comes out as (0,
// 1), the second equation misses by 1, and eta = 1 / (2 * 1 + 2) = 0.25, far above 1e-10. In the
// exactly singular case the last pivot is 4 - 2 * 2 = 0 with no row beneath it, so the verdict is
// singular even though b is consistent.
std::vector<VerdictCase> TypicalCases() {
  return {
      {"well-conditioned random, n = 3", RandomRows(3, 1, 3.0, false), {}, Verdict::kFine, 0},
      {"well-conditioned random, n = 40", RandomRows(40, 2, 0.0, false), {}, Verdict::kFine, 0},
      {"well-conditioned random with exchanges, n = 600",
       RandomRows(600, 3, 30.0, true),
       {},
       Verdict::kFine,
       0},
      {"Hilbert 6", Hilbert(6), {}, Verdict::kFine, HilbertCondition(6)},
      {"Hilbert 10", Hilbert(10), {}, Verdict::kIllConditioned, HilbertCondition(10)},
      {"Hilbert 12", Hilbert(12), {}, Verdict::kIllConditioned, HilbertCondition(12)},
      // Well conditioned, but the pivot 1e-20 is never exchanged.
      {"tiny pivot", {{1e-20, 1}, {1, 1}}, {1, 2}, Verdict::kUnstable, 0},
      {"exactly singular", {{1, 2}, {2, 4}}, {3, 6}, Verdict::kSingular, 0},
      {"a zero row", {{1, 2, 3}, {0, 0, 0}, {4, 5, 7}}, {}, Verdict::kSingular, 0},
      {"a zero column: no row to exchange", {{0, 1}, {0, 2}}, {}, Verdict::kSingular, 0},
      {"n = 1", {{4}}, {2}, Verdict::kFine, 1},
      {"b = 0 gives x = 0 exactly", {{2, 1}, {1, 3}}, {0, 0}, Verdict::kFine, 0},
  };
}

TEST(AssessSolutionTest, VerdictsOfTypicalSystems) {
  for (const VerdictCase& c : TypicalCases()) {
    SCOPED_TRACE(c.name);
    const Accuracy acc = Assess(c.a, c.b, 0);
    EXPECT_EQ(VerdictName(acc.verdict), VerdictName(c.verdict))
        << "eta " << acc.backwardError << " condition " << acc.conditionEstimate << " digits "
        << acc.digits;
    // A band of ten either way, as the estimate may fall below the true norm, and at Hilbert 12
    // rounding the entries already shifts the condition. Hilbert 10 shows the verdict's
    // arithmetic: 3.54e13 times the epsilon is about 7.9e-3, which leaves 2 digits, below
    // kTrustedDigits.
    if (c.knownCondition > 0) {
      EXPECT_GE(acc.conditionEstimate, c.knownCondition / 10);
      EXPECT_LE(acc.conditionEstimate, c.knownCondition * 10);
    }
    if (c.verdict == Verdict::kSingular) {
      EXPECT_EQ(acc.conditionEstimate, std::numeric_limits<double>::infinity());
      EXPECT_EQ(acc.digits, 0);
    }
  }
}

// With no rows the residual and its scale are both 0, which AssessSolution takes as eta = 0
// instead of dividing. The condition is 0 too, so the forward error is 0 and DigitsFor gives its
// maximum.
TEST(AssessSolutionTest, EmptySystemIsFine) {
  const Accuracy acc = Assess({}, {}, 0);
  EXPECT_EQ(acc.verdict, Verdict::kFine);
  EXPECT_EQ(acc.backwardError, 0.0);
  EXPECT_EQ(acc.digits, kMostDigits);
}

TEST(AssessSolutionTest, FiguresDoNotDependOnTheThreadCount) {
  // Order 700 has 490000 entries, above the 2^18 from which the norms are shared, and its columns
  // make three slices.
  const Rows rows = RandomRows(700, 11, 0.0, true);
  const Accuracy one = Assess(rows, {}, 1);
  for (int threads : {2, 7}) {
    const Accuracy many = Assess(rows, {}, threads);
    EXPECT_EQ(std::memcmp(&many.backwardError, &one.backwardError, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&many.conditionEstimate, &one.conditionEstimate, sizeof(double)), 0);
    EXPECT_EQ(many.digits, one.digits);
  }
}

// A run's steps after the elimination (a plain copy, the estimate and the
// norms beside the back substitution from order 512 on) against the
// plain composition: x, the residual and every figure bit for bit, at any
// thread count.
TEST(AssessSolutionTest, SubstituteAndJudgeGivesThePlainFigures) {
  std::vector<VerdictCase> cases = TypicalCases();
  cases.push_back(
      {"n = 700 with exchanges", RandomRows(700, 11, 0.0, true), {}, Verdict::kFine, 0});
  // A column of zeros stays zero through the elimination, so step 5 finds no row to exchange. At
  // order 600 this tests the early return of the estimate while the back substitution runs beside
  // it.
  Rows zeroColumn = RandomRows(600, 12, 0.0, false);
  for (auto& row : zeroColumn) row[5] = 0.0;
  cases.push_back({"n = 600, a zero column", zeroColumn, {}, Verdict::kSingular, 0});
  for (const VerdictCase& c : cases) {
    const int n = static_cast<int>(c.a.size());
    const DenseMatrix a = Mat(c.a);
    // A case without its own b keeps the ones.
    DenseVector b = Ones(n);
    for (int i = 0; i < static_cast<int>(c.b.size()); ++i) b.Set(i, c.b[i]);
    std::optional<FactoredSolution> plain = SolveSystemKeepingFactors(a, b, SolveOptions{});
    const DenseVector plainResidual = Subtract(Multiply(a, plain->x), b);
    // Comes after the residual and uses up plain->lu, but leaves plain->x, which the runs below
    // are compared with.
    const Accuracy whole = AssessSolution(a, b, *plain, plainResidual, 1);
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(n);
    // From kBesideFrom on, these counts take different paths if ResolveThreadCount passes them
    // through: 1 does the steps in turn, 2 gives one thread each to the substitution and the
    // estimate and works out the norms afterwards, and 7 splits into 3 and 4 with the norms as a
    // third member.
    for (int threads : {1, 2, 7}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      SolveOptions options;
      options.threads = threads;
      DenseMatrix copy(a.Rows(), a.Cols(), DenseMatrix::Unset{});
      // Has to fill the copy before the elimination takes it over. a itself stays as given, since
      // the residual and the norms are worked out from it.
      CopyEntries(a, copy, threads);
      std::optional<Elimination> e =
          EliminateKeepingFactors(std::move(copy), DenseVector(b), options);
      ASSERT_TRUE(e);
      int substituted = 0;
      std::vector<double> handed;  // x as the callback saw it, before the residual
      // Copies the entries because x belongs to SubstituteAndJudge, which goes on to move it into
      // its result. A plain counter is enough, as the callback runs on the calling thread.
      const auto seen = [&](const DenseVector& x) {
        ++substituted;
        handed.assign(x.Data(), x.Data() + x.Length());
      };
      const JudgedSolution judged = SubstituteAndJudge(a, b, *e, threads, seen);
      EXPECT_EQ(substituted, 1);
      // Bits, not values: singular cases can leave NaN among the unknowns, which == would report
      // as different.
      EXPECT_EQ(std::memcmp(judged.x.Data(), plain->x.Data(), bytes), 0);
      ASSERT_EQ(handed.size(), static_cast<std::size_t>(n));
      EXPECT_EQ(std::memcmp(handed.data(), plain->x.Data(), bytes), 0);
      EXPECT_EQ(std::memcmp(judged.residual.Data(), plainResidual.Data(), bytes), 0);
      const Accuracy& parts = judged.accuracy;
      EXPECT_EQ(std::memcmp(&parts.backwardError, &whole.backwardError, sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(&parts.conditionEstimate, &whole.conditionEstimate, sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(&parts.forwardError, &whole.forwardError, sizeof(double)), 0);
      EXPECT_EQ(parts.digits, whole.digits);
      EXPECT_EQ(VerdictName(parts.verdict), VerdictName(whole.verdict));
    }
  }
}

// Each row follows condition x max(eta, epsilon). With eta 1e-16 the epsilon 2.2e-16 counts
// instead: times 1e9 it is 2.2e-7, so 6 digits and fine; times 1e10 it is 2.2e-6, so 5 digits and
// ill-conditioned. At 1e20 the logarithm turns negative and is clamped to 0 digits.
TEST(JudgeTest, DigitsAndTheVerdictFromTheFigures) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    bool singular;
    double eta, condition;
    int digits;
    Verdict verdict;
  } cases[] = {
      {"exact residual: the epsilon still counts", false, 0.0, 1.0, 15, Verdict::kFine},
      {"six digits is enough", false, 1e-16, 1e9, 6, Verdict::kFine},
      {"five is not", false, 1e-16, 1e10, 5, Verdict::kIllConditioned},
      {"eta raises the forward error", false, 1e-11, 1e6, 5, Verdict::kIllConditioned},
      {"no digit left", false, 1e-16, 1e20, 0, Verdict::kIllConditioned},
      {"eta just below the line", false, 9e-11, 1.0, 10, Verdict::kFine},
      {"eta above the line wins over the condition", false, 1e-3, 1e12, 0, Verdict::kUnstable},
      {"eta that cannot be formed", false, nan, 1.0, 0, Verdict::kUnstable},
      {"singular wins over everything", true, 1e-3, 1.0, 0, Verdict::kSingular},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Accuracy acc = Judge(c.singular, c.eta, c.condition);
    EXPECT_EQ(acc.digits, c.digits);
    EXPECT_EQ(VerdictName(acc.verdict), VerdictName(c.verdict));
  }
  // Exact equality is fair here, as Judge forms the same single product. The first eta is above
  // the epsilon and is used as it is; the second is replaced by it.
  EXPECT_EQ(Judge(false, 1e-12, 1e3).forwardError, 1e3 * 1e-12);
  EXPECT_EQ(Judge(false, 0.0, 10.0).forwardError, 10.0 * DBL_EPSILON);
}

// Column sums in row order; row sums by slices of columns; the same bits
// whatever the thread count.
TEST(NormsTest, MatchThePlainSumsAtAnyThreadCount) {
  const Rows rows = RandomRows(600, 5, 0.0, false);
  // The outer index serves as a column for one sum and as a row for the other, which works because
  // the matrix is square.
  double one = 0, infinity = 0;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    double column = 0, row = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      column += std::fabs(rows[i][j]);
      row += std::fabs(rows[j][i]);
    }
    one = std::max(one, column);
    infinity = std::max(infinity, row);
  }
  const DenseMatrix a = Mat(rows);
  const MatrixNorms single = Norms(a, 1);
  // Column sums must match exactly because Norms adds them in the same row order. Row sums are
  // added within slices of 256, 256 and 88 columns and then joined, a different order from the
  // plain loop, so they may differ in the last bits.
  EXPECT_EQ(single.one, one);
  EXPECT_NEAR(single.infinity, infinity, infinity * 1e-14);
  for (int threads : {2, 7}) {
    const MatrixNorms norms = Norms(a, threads);
    EXPECT_EQ(norms.one, single.one) << threads;
    EXPECT_EQ(norms.infinity, single.infinity) << threads;
  }
}

// Norms' slices give the same bits at any thread count, whatever the shape,
// with NaN, infinities and -0 among the entries.
TEST(NormsTest, EveryShapeGivesTheSameBitsAtAnyThreadCount) {
  // The three large shapes pass the 2^18 entries from which the work is shared. 513 columns leave
  // a last slice one column wide, and the unequal sides would expose rows and columns being
  // swapped.
  const struct {
    const char* name;
    int rows, cols;
  } shapes[] = {{"empty", 0, 0},         {"1 x 1", 1, 1},         {"3 x 5", 3, 5},
                {"600 x 600", 600, 600}, {"513 x 700", 513, 700}, {"700 x 513", 700, 513}};
  for (const auto& shape : shapes) {
    DenseMatrix a(shape.rows, shape.cols);
    std::mt19937_64 rng(static_cast<std::uint64_t>(shape.rows * 1000 + shape.cols));
    std::uniform_real_distribution<double> value(-1e3, 1e3);
    for (int i = 0; i < shape.rows; ++i)
      for (int j = 0; j < shape.cols; ++j) a.Set(i, j, value(rng));
    // Only the large shapes have these rows and columns. Column 3 is in the first slice and column
    // 300 in the second, so the special values reach different members when the work is shared.
    if (shape.rows * shape.cols > 100) {
      a.Set(7, 3, std::numeric_limits<double>::quiet_NaN());
      a.Set(9, 300 % shape.cols, std::numeric_limits<double>::infinity());
      a.Set(2, 2, -0.0);
    }
    const MatrixNorms expected = Norms(a, 1);
    for (int threads : {1, 2, 7}) {
      SCOPED_TRACE(std::string(shape.name) + ", threads " + std::to_string(threads));
      const MatrixNorms norms = Norms(a, threads);
      // Compared as bits so that even a NaN or the sign of a zero has to agree with the
      // single-thread result.
      EXPECT_EQ(std::memcmp(&norms.one, &expected.one, sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(&norms.infinity, &expected.infinity, sizeof(double)), 0);
    }
  }
}

}  // namespace
}  // namespace solve
