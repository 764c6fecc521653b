/*
 * Checks the recorded steps in two ways: small systems worked out by hand pin the pivots, ties,
 * matrices and stop points, and random systems are compared bit for bit with
 * EvaluateMatrixWithCopies. The local StepsOf takes a system through MakeWorkspace, CopySystem and
 * ComputeSteps, so the tests state only numbers. The remaining tests cover the grid limit,
 * cancelling and the sizes CopySystem refuses.
 */
#include "workbench/engine/elimination_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "workbench/engine/solver.h"
#include "workbench/engine/testing/workspace_fixture.h"

namespace velna {
namespace {

// The sizes are compared first, which keeps memcmp within both vectors. Comparing bytes also
// catches a 0.0 that should be -0.0.
bool SameBits(const std::vector<double>& x, const std::vector<double>& y) {
  return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

// Within this unnamed namespace the function hides the class template of the same name in velna.
FloatSteps StepsOf(int n, const std::vector<double>& a, const std::vector<double>& b) {
  const EquationWorkspace ws = MakeWorkspace(n, a, b);
  const Result<SystemCopy> system = CopySystem(ws, n);
  EXPECT_TRUE(system.ok());
  return ComputeSteps(system.value);
}

TEST(ComputeSteps, PivotChoicesExchangesAndTies) {
  struct Case {
    const char* name;
    int n;
    std::vector<double> a, b;
    std::vector<int> pivotRows;              // per step
    std::vector<std::vector<int>> tiedRows;  // per step
  };
  // In the last case step 1 takes 2 over the equal -2. Rows [0 1 0] and [-2 1 1] then give 1 and 1
  // in column 2, so step 2 has a tie as well.
  const Case cases[] = {
      // Column 1 holds 4 and -4: the upper one wins and rows 1, 2 change
      // places; column 2 then has 1/2 above 8, so rows 2 and 3 change too.
      {"two exchanges, tie in the first",
       3,
       {1, 1, 1, 4, 2, 0, -4, 6, 1},
       {1, 2, 3},
       {2, 3},
       {{3}, {}}},
      {"diagonal wins a tie", 2, {1, 1, 1, -1}, {1, 3}, {1}, {{2}}},
      {"no exchange", 2, {2, 1, 1, 3}, {5, 10}, {1}, {{}}},
      {"exchange", 2, {0, 1, 1, 0}, {1, 2}, {2}, {{}}},
      {"equal magnitudes in two columns",
       3,
       {0, 1, 0, 2, 0, 1, -2, 1, 1},
       {1, 1, 1},
       {2, 2},
       {{3}, {3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FloatSteps s = StepsOf(c.n, c.a, c.b);
    // Must hold before the loop, which uses the step index on the expected vectors.
    ASSERT_EQ(s.steps.size(), c.pivotRows.size());
    for (std::size_t k = 0; k < s.steps.size(); ++k) {
      EXPECT_EQ(s.steps[k].k, static_cast<int>(k) + 1);
      EXPECT_EQ(s.steps[k].pivotRow, c.pivotRows[k]) << "step " << k + 1;
      EXPECT_EQ(s.steps[k].tiedRows, c.tiedRows[k]) << "step " << k + 1;
    }
  }
}

TEST(ComputeSteps, TwoExchangesShowEveryStage) {
  const FloatSteps s = StepsOf(3, {1, 1, 1, 4, 2, 0, -4, 6, 1}, {1, 2, 3});
  ASSERT_TRUE(s.ok);
  // Step 1 works on the exchanged rows [4 2 0 | 2], [1 1 1 | 1], [-4 6 1 | 3].
  EXPECT_EQ(s.steps[0].candidates, (std::vector<double>{1, 4, -4}));
  // The multipliers are 1 / 4 and -4 / 4. Row 3 then becomes 6 + 2 = 8, 1 + 0 = 1 and 3 + 2 = 5.
  EXPECT_EQ(s.steps[0].multipliers, (std::vector<double>{0.25, -1}));
  EXPECT_EQ(s.steps[0].after, (std::vector<double>{4, 2, 0, 2,      //
                                                   0, 0.5, 1, 0.5,  //
                                                   0, 8, 1, 5}));
  // The comparison is with the matrix before the exchange. The single 0 is entry (3, 3), which was
  // 1 and is still 1.
  EXPECT_EQ(s.steps[0].changed, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}));
  // After the second exchange the multiplier is 0.5 / 8, so the last row ends as 1 - 0.0625 =
  // 0.9375 and 0.5 - 0.3125 = 0.1875.
  EXPECT_EQ(s.steps[1].multipliers, (std::vector<double>{0.0625}));
  EXPECT_EQ(s.steps[1].after, (std::vector<double>{4, 2, 0, 2,  //
                                                   0, 8, 1, 5,  //
                                                   0, 0, 0.9375, 0.1875}));
  // X(3) = 0.1875 / 0.9375 = 0.2, and so on upwards.
  EXPECT_EQ(s.back.front().row, 3);
  EXPECT_EQ(s.back.back().row, 1);
  // Compared with a tolerance, as 0.2 has no exact double.
  EXPECT_DOUBLE_EQ(s.x[2], 0.2);
  EXPECT_EQ(s.resultText, "X( 1) =  .2\r\nX( 2) =  .6\r\nX( 3) =  .2\r\n");
}

TEST(ComputeSteps, StopsWhereTheSolverStops) {
  struct Case {
    const char* name;
    int n;
    std::vector<double> a, b;
    StopPoint stop;
    std::vector<std::uint8_t> known;
  };
  // The zero column stops at column 2, the first entry formed in row 2. In the second case the
  // multiplier 0.5 turns row 2 into 0 and 0. In the third the multiplier is -1, so 1e308 + 1e308
  // overflows. In the fourth X(2) = -1, and X(1) would be 2 / 1e-310, too large for a double.
  const Case cases[] = {
      {"zero column", 2, {0, 1, 0, 2}, {1, 1}, {StopKind::ZeroDivisor, 1, 2, 2}, {0, 0}},
      {"X(n) is 0 / 0", 2, {1, 2, 2, 4}, {3, 6}, {StopKind::ZeroDivisor, 0, 2, 0}, {0, 1}},
      {"overflow in elimination",
       2,
       {1, 1e308, -1, 1e308},
       {0, 0},
       {StopKind::DifferenceOverflow, 1, 2, 2},
       {0, 0}},
      {"overflow in X(1) keeps X(2)",
       2,
       {1e-310, 1, 0, 1},
       {1, -1},
       {StopKind::QuotientOverflow, 0, 1, 0},
       {0, 1}},
      {"n = 1, A = 0", 1, {0}, {5}, {StopKind::ZeroDivisor, 0, 1, 0}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FloatSteps s = StepsOf(c.n, c.a, c.b);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.stop.kind, c.stop.kind);
    EXPECT_EQ(s.stop.step, c.stop.step);
    EXPECT_EQ(s.stop.row, c.stop.row);
    EXPECT_EQ(s.stop.col, c.stop.col);
    // X(n) counts as known even when its own division is the fault, as in the second and the last
    // case; an unknown further up does not.
    EXPECT_EQ(s.known, c.known);
    EXPECT_EQ(s.resultText, "Can't Evaluate Matrix");
  }
}

// The pivot loop runs to n - 1 = 0 and so never starts; X(1) = 10 / 4 comes straight from back
// substitution.
TEST(ComputeSteps, OneUnknownHasNoEliminationStep) {
  const FloatSteps s = StepsOf(1, {4}, {10});
  EXPECT_TRUE(s.ok);
  EXPECT_TRUE(s.steps.empty());
  ASSERT_EQ(s.back.size(), 1u);
  EXPECT_EQ(s.back[0].x, 2.5);
  EXPECT_EQ(s.resultText, "X( 1) =  2.5\r\n");
}

// The last step and X are the solver's own: EvaluateMatrix's working copies
// and matX, bit for bit, also where the blocked kernel takes over (n > 32).
TEST(ComputeSteps, AgreesBitForBitWithEvaluateMatrix) {
  // A fixed seed makes the generator repeat the same numbers, so a failing trial can be run again.
  std::mt19937_64 rng(16);
  std::uniform_real_distribution<double> real(-1, 1);
  std::uniform_int_distribution<int> small(-3, 3);
  int checked = 0;
  // 10 and 11 lie on either side of kStepsGridLimit, and 33 is the first size past 32.
  for (int n : {1, 2, 3, 4, 7, 10, 11, 33, 40, 70}) {
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<double> a(static_cast<std::size_t>(n) * n), b(n);
      // Small whole numbers make ties and exact zeros (and singular systems).
      const bool whole = trial % 2 == 1;
      // The powers of ten from -3 to 3 spread the magnitudes, which makes exchanges and rounding
      // matter.
      for (double& v : a) v = whole ? small(rng) : real(rng) * std::pow(10.0, small(rng));
      for (double& v : b) v = whole ? small(rng) : real(rng);
      SCOPED_TRACE(testing::Message() << "n = " << n << ", trial " << trial);
      EquationWorkspace ws = MakeWorkspace(n, a, b);
      // The steps are taken from a copy made before the solver runs on the workspace.
      const FloatSteps s = ComputeSteps(CopySystem(ws, n).value);
      WorkingCopies kept;
      const EvaluateResult r = EvaluateMatrixWithCopies(ws, n, kept);
      EXPECT_EQ(s.ok, r.ok);
      EXPECT_EQ(s.resultText, r.ok ? r.text : r.message);
      std::vector<double> matX(ws.matX.data(), ws.matX.data() + n);
      // Compared for failed solves too: a stop in the elimination leaves x at zeros, and one in
      // back substitution keeps the unknowns found so far.
      EXPECT_TRUE(SameBits(s.x, matX));
      // After a stop in the elimination the blocked kernel runs on to its
      // final check, so only a finished elimination is comparable.
      if (s.stop.kind != StopKind::None && s.stop.step > 0) continue;
      // On and above the diagonal: what back substitution reads.
      for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j)
          EXPECT_EQ(std::memcmp(&s.finalA[i * n + j], &kept.a[i * n + j], sizeof(double)), 0)
              << i << "," << j;
      EXPECT_TRUE(SameBits(s.finalB, kept.b));
      // Below it both leave what the exchanges left there (never read again).
      EXPECT_TRUE(SameBits(s.finalA, kept.a));
      if (s.keepsGrids() && !s.steps.empty()) {
        // The shown matrix is the working copy with 0 below the diagonal.
        const std::vector<double>& last = s.steps.back().after;
        for (int i = 0; i < n; ++i) {
          for (int j = 0; j < n; ++j) {
            // The wanted zero is +0.0, and since the bytes are compared, -0.0 would fail.
            const double want = j < i ? 0.0 : kept.a[i * n + j];
            EXPECT_EQ(std::memcmp(&last[i * (n + 1) + j], &want, sizeof want), 0) << i << "," << j;
          }
          EXPECT_EQ(std::memcmp(&last[i * (n + 1) + n], &kept.b[i], sizeof(double)), 0) << i;
        }
      }
      ++checked;
    }
  }
  // Of the 60 trials more than 40 must reach the full comparison, or the test could pass while
  // skipping nearly everything.
  EXPECT_GT(checked, 40);  // most random systems are regular
}

// With 12 unknowns the system is over the limit of 10, so the pivots and multipliers are kept but
// no matrices or candidates.
TEST(ComputeSteps, LargeSystemsKeepNoMatrices) {
  const int n = 12;
  std::vector<double> a(n * n), b(n, 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i * n + j] = 1.0 / (i + j + 1);
  const FloatSteps s = StepsOf(n, a, b);
  EXPECT_FALSE(s.keepsGrids());
  ASSERT_EQ(s.steps.size(), 11u);
  for (const auto& st : s.steps) {
    EXPECT_TRUE(st.after.empty());
    EXPECT_TRUE(st.candidates.empty());
    // Step k has one multiplier for each row below k: 11 in step 1, down to 1 in step 11.
    EXPECT_EQ(st.multipliers.size(), static_cast<std::size_t>(n - st.k));
  }
}

TEST(ComputeSteps, CancelStopsEarly) {
  StepsProgress progress;
  // Set before the start, yet one row is still worked on, because the flag is read only after a
  // row. That is why `done` ends at 1.
  progress.cancel = true;
  const EquationWorkspace ws = MakeWorkspace(3, {1, 2, 3, 4, 5, 6, 7, 8, 10}, {1, 1, 1});
  const FloatSteps s = ComputeSteps(CopySystem(ws, 3).value, &progress);
  EXPECT_FALSE(s.ok);
  // A cancelled run has `ok` false just like a failed one; `stop` left at None is what tells them
  // apart.
  EXPECT_EQ(s.stop.kind, StopKind::None);
  EXPECT_EQ(progress.done, 1);
}

TEST(CopySystem, RefusesSizesTheSolverRefuses) {
  const EquationWorkspace ws = MakeWorkspace(2, {1, 2, 3, 4}, {5, 6});
  // Zero, a fraction, one more than the 2 rows, and a negative number.
  for (double n : {0.0, 2.5, 3.0, -1.0}) EXPECT_FALSE(CopySystem(ws, n).ok()) << n;
  const Result<SystemCopy> one = CopySystem(ws, 1);
  ASSERT_TRUE(one.ok());
  // Only the leading entry of A and the first of B are taken; the rest of the 2 x 2 system is left
  // out.
  EXPECT_EQ(one.value.a, (std::vector<double>{1}));
  EXPECT_EQ(one.value.b, (std::vector<double>{5}));
}

}  // namespace
}  // namespace velna
