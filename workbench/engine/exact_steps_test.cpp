/*
 * Checks the exact solver and its number helpers on small inputs whose fractions can be worked out
 * by hand. Solve runs the floating-point solver first and hands its steps to the exact one, so
 * both results in a Both describe the same system. The ComputeExactSteps tests compare pivots,
 * grids and unknowns, including systems on which the two solvers disagree. The ExactNumbers tests
 * run tables through the conversions and CompareUnknown.
 */
#include "workbench/engine/exact_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "workbench/engine/testing/workspace_fixture.h"

namespace velna {
namespace {

struct Both {
  FloatSteps floating;
  ExactSteps exact;
};

// `a` lists the matrix row by row. If the exact solve returned nothing, the expectation fails and
// `exact` stays empty, so callers assert on it before indexing its steps.
Both Solve(int n, const std::vector<double>& a, const std::vector<double>& b) {
  const EquationWorkspace ws = MakeWorkspace(n, a, b);
  const SystemCopy system = CopySystem(ws, n).value;
  Both out{ComputeSteps(system), {}};
  std::optional<ExactSteps> exact = ComputeExactSteps(system, out.floating);
  EXPECT_TRUE(exact.has_value());
  if (exact) out.exact = std::move(*exact);
  return out;
}

// mpq_class does not reduce a fraction read from text, and equality expects lowest terms, so write
// "1/2" here and not "2/4".
std::vector<mpq_class> Fractions(std::initializer_list<const char*> texts) {
  std::vector<mpq_class> out;
  for (const char* t : texts) out.emplace_back(t);
  return out;
}

TEST(ComputeExactSteps, ThreeByThreeWithFractionalSolution) {
  // Cramer's rule gives X = (-1/17, 8/17, 11/17).
  const Both s = Solve(3, {2, 1, 1, 1, 3, 1, 1, 1, 4}, {1, 2, 3});
  const ExactSteps& e = s.exact;
  ASSERT_TRUE(e.ok);
  ASSERT_EQ(e.steps.size(), 2u);
  EXPECT_EQ(e.steps[0].pivotRow, 1);
  EXPECT_EQ(e.steps[0].tiedRows, std::vector<int>{});
  EXPECT_EQ(e.steps[0].multipliers, Fractions({"1/2", "1/2"}));
  EXPECT_EQ(e.steps[1].pivotRow, 2);
  // Step 1 leaves row 3 as [0 1/2 7/2 | 5/2], so the multiplier is (1/2) / (5/2) = 1/5.
  EXPECT_EQ(e.steps[1].multipliers, Fractions({"1/5"}));
  // [A | B] after step 2: rows [2 1 1 | 1], [0 5/2 1/2 | 3/2], [0 0 17/5 | 11/5].
  EXPECT_EQ(e.steps[1].after,
            Fractions({"2", "1", "1", "1", "0", "5/2", "1/2", "3/2", "0", "0", "17/5", "11/5"}));
  // Back substitution gives (11/5) / (17/5) = 11/17, then (3/2 - 11/34) / (5/2) = 8/17, then (1 -
  // 19/17) / 2 = -1/17.
  EXPECT_EQ(e.x, Fractions({"-1/17", "8/17", "11/17"}));
  // The floating-point steps took the same pivots and multipliers.
  EXPECT_EQ(s.floating.steps[0].multipliers, (std::vector<double>{0.5, 0.5}));
  EXPECT_EQ(s.floating.steps[1].multipliers, (std::vector<double>{0.2}));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.floating.x[i], e.x[i].get_d(), 1e-15);
}

TEST(ComputeExactSteps, SingularExactlyWhenTheExactMatrixIs) {
  struct Case {
    const char* name;
    int n;
    std::vector<double> a, b;
    bool floatingOk, exactOk;
    int exactStopStep;  // 0: at X(n)
  };
  // In the overflow case the multiplier is -1, so A(2,2) becomes 1e308 + 1e308. That is beyond the
  // largest double, about 1.8e308, but an ordinary integer for GMP.
  const Case cases[] = {
      // Rounding leaves a pivot of about 1e-16 where the exact one is 0.
      {"singular, floating point solves",
       3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {1, 2, 3},
       true,
       false,
       0},
      {"singular in column 2 for both", 3, {1, 1, 1, 1, 1, 1, 1, 1, 2}, {1, 2, 3}, false, false, 2},
      // 0.3333333333333333 - (1/3 as a double) is 0 in floating point only.
      {"regular, floating point meets a zero pivot", 2, {3, 1, 1, 1.0 / 3}, {1, 2}, false, true, 0},
      {"regular, floating point overflows", 2, {1, 1e308, -1, 1e308}, {1, 1}, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Both s = Solve(c.n, c.a, c.b);
    EXPECT_EQ(s.floating.ok, c.floatingOk);
    EXPECT_EQ(s.exact.ok, c.exactOk);
    if (!c.exactOk) {
      EXPECT_EQ(s.exact.stop.kind, StopKind::Singular);
      EXPECT_EQ(s.exact.stop.step, c.exactStopStep);
    }
  }
}

TEST(ComputeExactSteps, TakesTheLargestExactRowWhereTheFloatingPivotIsExactlyZero) {
  // After step 1 column 2 holds 0 and 0.6 - 0.9 x 0.6666666666666666 = 6e-17
  // exactly; in floating point both are 0, so the solver keeps row 2 and stops.
  const Both s = Solve(3, {1, 2.0 / 3, 0.2, 1, 2.0 / 3, 0.6, 0.9, 0.6, 0.6}, {1, 1, 1});
  EXPECT_FALSE(s.floating.ok);
  EXPECT_EQ(s.floating.stop.step, 2);
  ASSERT_TRUE(s.exact.ok);
  ASSERT_EQ(s.exact.steps.size(), 2u);
  EXPECT_EQ(s.exact.steps[1].floatRow, 2);
  EXPECT_EQ(s.exact.steps[1].ruleRow, 3);
  EXPECT_EQ(s.exact.steps[1].pivotRow, 3);
  // This is 6/10^17 in lowest terms.
  EXPECT_EQ(s.exact.steps[1].pivot, mpq_class("3/50000000000000000"));
}

TEST(ComputeExactSteps, ExactUnknownsWhereFloatingPointFails) {
  const Both zero = Solve(2, {3, 1, 1, 1.0 / 3}, {1, 2});
  // A(2,2) = 3333333333333333/10^16 - 1/3 = -1/(3 10^16) and B(2) = 5/3.
  EXPECT_EQ(zero.exact.steps[0].after[4], mpq_class("-1/30000000000000000"));
  // X(2) = (5/3) / (-1/(3 10^16)) = -5 10^16, and X(1) = (1 + 5 10^16) / 3, which divides evenly.
  EXPECT_EQ(zero.exact.x, Fractions({"16666666666666667", "-50000000000000000"}));

  const Both overflow = Solve(2, {1, 1e308, -1, 1e308}, {1, 1});
  // Elimination leaves 2 10^308 X(2) = 2, so X(2) is 1/10^308 and X(1) = 1 - 1 = 0.
  mpq_class tiny(1);
  tiny /= mpq_class(DecimalFraction("1e308"));
  EXPECT_EQ(overflow.exact.x[0], 0);
  EXPECT_EQ(overflow.exact.x[1], tiny);
}

TEST(ComputeExactSteps, OneUnknownAndCancel) {
  const Both one = Solve(1, {4}, {10});
  EXPECT_TRUE(one.exact.ok);
  EXPECT_TRUE(one.exact.steps.empty());
  EXPECT_EQ(one.exact.x, Fractions({"5/2"}));

  // The matrix must be regular: the cancel flag is read after a row has been reduced, and a zero
  // column would stop the solve before that.
  const SystemCopy system = CopySystem(MakeWorkspace(2, {1, 2, 3, 4}, {1, 1}), 2).value;
  StepsProgress progress;
  progress.cancel = true;
  EXPECT_FALSE(ComputeExactSteps(system, ComputeSteps(system), &progress).has_value());
}

TEST(ExactNumbers, DecimalFraction) {
  // For the e-05 case the digits form 33333333333333335 with exponent -16 - 5 = -21; dividing both
  // parts by 5 gives the fraction listed.
  const struct {
    const char* text;
    std::string fraction;
  } cases[] = {
      {"0.1", "1/10"},
      {"-12.5", "-25/2"},
      {"1e+100", "1" + std::string(100, '0')},
      {"2.5e-3", "1/400"},
      {"3.3333333333333335e-05", "6666666666666667/200000000000000000000"},
      {"-0", "0"},
      {"123456789012345680000", "123456789012345680000"},
      {"abc", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalFraction(c.text), mpq_class(c.fraction)) << c.text;
  // The entry as its shortest decimal, not the binary value of the double.
  EXPECT_EQ(ExactEntry(0.1), mpq_class("1/10"));
  // Sixteen threes over 10^16, slightly less than 1/3; the zero-pivot systems above depend on this
  // gap.
  EXPECT_EQ(ExactEntry(1.0 / 3), mpq_class("3333333333333333/10000000000000000"));
}

TEST(ExactNumbers, DecimalDigits) {
  // The cases cover trailing zeros dropped, a carry into a new digit (0.999999 to "1") and the
  // exponent form on both sides of the fixed range.
  const struct {
    const char* fraction;
    int digits;
    const char* text;
  } cases[] = {
      {"7/3", 17, "2.3333333333333333"},
      {"-1/17", 17, "-0.058823529411764706"},
      {"-1/2", 17, "-0.5"},
      {"5", 17, "5"},
      {"2/3", 3, "0.667"},
      {"999999/1000000", 3, "1"},
      {"12345/1", 2, "1.2e+4"},
      {"1/3000000000", 4, "3.333e-10"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecimalDigits(mpq_class(c.fraction), c.digits), c.text) << c.fraction;
}

// One ulp near 1/3 is about 5.6e-17. The double above 1.0 / 3 misses the fraction by about
// 3.7e-17, a relative error of 1.1e-16, which gives 15 digits where the nearest double has 16.
TEST(ExactNumbers, CompareUnknown) {
  const double third = 1.0 / 3;
  const struct {
    const char* name;
    double floating;
    const char* exact;
    bool equal, nearest;
    std::int64_t ulps;
    int digits;
  } cases[] = {
      {"exact", 2.5, "5/2", true, true, 0, 17},
      {"nearest", third, "1/3", false, true, 0, 16},
      {"one ulp above", std::nextafter(third, 1.0), "1/3", false, false, 1, 15},
      {"other sign", -1e-20, "1/3", false, false, -1, 0},
      {"exact zero", 1e-17, "0", false, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UnknownComparison r = CompareUnknown(c.floating, mpq_class(c.exact));
    EXPECT_EQ(r.equal, c.equal);
    EXPECT_EQ(r.nearest, c.nearest);
    // Against an exact 0, ulps counts all the doubles between 0 and 1e-17, a huge number, so that
    // row's ulps entry is not compared.
    if (c.ulps < 0) {
      EXPECT_EQ(r.ulps, -1);
    } else if (c.exact != std::string("0")) {
      EXPECT_EQ(r.ulps, c.ulps);
    }
    EXPECT_EQ(r.digits, c.digits);
  }
  // The double 0.1 lies just above 1/10, so truncation gives the one below it; this passes only if
  // the neighbour away from zero is tried.
  EXPECT_EQ(CompareUnknown(0.1, mpq_class("1/10")).nearestDouble, 0.1);
}

}  // namespace
}  // namespace velna
