/*
 * Checks the solver at two levels: whole solves through a workspace, and the elimination and back
 * substitution kernels on raw arrays. Fixed cases pin exact texts, unknowns and refusals, while
 * seeded random systems compare the fast kernels with the reference bit for bit. Kernels work in
 * place, so each comparison gives both sides their own copy of one input. Whole solves must also
 * leave A and B unchanged. Counters at the end of the random tests make sure that enough systems
 * reached the comparisons.
 */
#include "workbench/engine/solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "workbench/engine/solver_kernels.h"
#include "workbench/engine/solver_reference.h"
#include "workbench/engine/testing/workspace_fixture.h"

namespace velna {
namespace {

// Comparing bytes is stricter than ==: 0 and -0 differ, and a NaN equals only a NaN with the same
// bits.
bool SameBits(const double* x, const double* y, std::size_t count) {
  return std::memcmp(x, y, count * sizeof(double)) == 0;
}

// A solve must leave A and B bit for bit as they were, with copies in workA/B.
void ExpectRestored(const EquationWorkspace& before, const EquationWorkspace& after) {
  const std::size_t cells = static_cast<std::size_t>(before.rows()) * before.cols();
  EXPECT_TRUE(SameBits(before.matA.data(), after.matA.data(), cells));
  EXPECT_TRUE(SameBits(before.matB.data(), after.matB.data(), before.matB.size()));
  EXPECT_TRUE(SameBits(after.matA.data(), after.workA.data(), cells));
  EXPECT_TRUE(SameBits(after.matB.data(), after.workB.data(), after.matB.size()));
  EXPECT_EQ(before.isDirty, after.isDirty);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One small system, with a holding n x n values row by row. When ok is false the test expects an
// arithmetic fault and an empty text, and x lists what the stopped solve leaves in matX.
struct Case {
  const char* name;
  int n;
  std::vector<double> a, b;
  bool ok;
  const char* text;       // on success
  std::vector<double> x;  // matX afterwards (NaN matches any NaN)
};

TEST(EvaluateMatrix, EdgeCasesGiveExactTextsAndX) {
  const Case cases[] = {
      {"one unknown", 1, {4}, {10}, true, "X( 1) =  2.5\r\n", {2.5}},
      {"one zero, B zero", 1, {0}, {0}, false, "", {kNaN}},
      {"one zero, B non-zero", 1, {0}, {5}, false, "", {kInf}},
      {"initial zeros", 2, {0, 0, 0, 0}, {0, 0}, false, "", {0, 0}},
      {"exchange", 2, {0, 1, 1, 0}, {1, 2}, true, "X( 1) =  2\r\nX( 2) =  1\r\n", {2, 1}},
      {"no exchange", 2, {2, 1, 1, 3}, {5, 10}, true, "X( 1) =  1\r\nX( 2) =  3\r\n", {1, 3}},
      {"tie keeps upper row",
       2,
       {1, 1, 1, -1},
       {1, 3},
       true,
       "X( 1) =  2\r\nX( 2) = -1\r\n",
       {2, -1}},
      {"singular: X(n) = 0 / 0", 2, {1, 2, 2, 4}, {3, 6}, false, "", {0, kNaN}},
      {"fractions",
       2,
       {4, 0, 0, 8},
       {1, -10},
       true,
       "X( 1) =  .25\r\nX( 2) = -1.25\r\n",
       {0.25, -1.25}},
      {"overflow in elimination", 2, {1, -1e308, 1, 1e308}, {0, 0}, false, "", {0, 0}},
      {"overflow in X(1) keeps X(2)", 2, {1e-310, 1, 0, 1}, {1, -1}, false, "", {0, -1}},
      {"overflow in X(n)", 1, {1e-310}, {1e10}, false, "", {kInf}},
      {"underflow is no fault", 1, {1e300}, {1e-300}, true, "X( 1) =  0\r\n", {0}},
  };
  for (const Case& c : cases) {
    // Both solvers have the same signature and must pass the same table, so the reference is
    // itself held to fixed answers and not only to agreement.
    for (auto solve : {EvaluateMatrix, EvaluateMatrixReference}) {
      SCOPED_TRACE(c.name);
      const EquationWorkspace before = MakeWorkspace(c.n, c.a, c.b);
      EquationWorkspace ws = before;
      const EvaluateResult r = solve(ws, c.n);
      EXPECT_EQ(r.ok, c.ok);
      EXPECT_EQ(r.arithmeticFault, !c.ok);
      EXPECT_EQ(r.text, c.ok ? c.text : "");
      EXPECT_EQ(r.message, c.ok ? "" : "Can't Evaluate Matrix");
      for (int i = 1; i <= c.n; ++i) {
        const double want = c.x[i - 1];
        // NaN compares unequal to itself, so EXPECT_EQ cannot be used for it.
        if (std::isnan(want)) {
          EXPECT_TRUE(std::isnan(ws.matX(i))) << i;
        } else {
          EXPECT_EQ(ws.matX(i), want) << i;
        }
      }
      ExpectRestored(before, ws);
    }
  }
}

TEST(EvaluateMatrix, TenUnknownsWidenTheIndex) {
  std::vector<double> a(100, 0), b(10);
  // The identity matrix makes X equal to B, so the unknowns are 1 to 10.
  for (int i = 0; i < 10; ++i) a[i * 10 + i] = 1, b[i] = i + 1;
  EquationWorkspace ws = MakeWorkspace(10, a, b);
  const EvaluateResult r = EvaluateMatrix(ws, 10);
  ASSERT_TRUE(r.ok);
  EXPECT_NE(r.text.find("X( 9) =  9\r\nX( 10) =  10\r\n"), std::string::npos);
  // The last line is 14 characters long with its \r\n, so this also shows that nothing follows it.
  EXPECT_EQ(r.text.substr(r.text.size() - 14), "X( 10) =  10\r\n");
}

// The workspace has two unknowns, so 3.0 is too large for it; the other sizes are zero, negative,
// fractional or not a number. Each must be refused with a message but without being reported as an
// arithmetic fault.
TEST(EvaluateMatrix, RefusesSizesItCannotSolveAndChangesNothing) {
  for (double n : {0.0, -1.0, 2.5, 3.0, kNaN}) {
    EquationWorkspace ws = MakeWorkspace(2, {1, 2, 3, 4}, {5, 6});
    // A marker value: a refusal that came after X was zeroed would lose the 7.
    ws.matX(1) = 7;
    const EquationWorkspace before = ws;
    const EvaluateResult r = EvaluateMatrix(ws, n);
    EXPECT_FALSE(r.ok) << n;
    EXPECT_FALSE(r.arithmeticFault) << n;
    EXPECT_FALSE(r.message.empty()) << n;
    EXPECT_EQ(ws.matX(1), 7) << n;
    EXPECT_TRUE(SameBits(before.workA.data(), ws.workA.data(), 4)) << n;
  }
}

TEST(EvaluateMatrix, LeadingSystemOfALargerWorkspace) {
  // Only the leading n x n system is solved; the rest stays as it was.
  EquationWorkspace ws = MakeWorkspace(3, {2, 0, 9, 0, 4, 9, 9, 9, 9}, {2, 8, 9});
  // X(3) lies outside the 2 x 2 solve, so the 5 must survive the zeroing of X(1..n).
  ws.matX(3) = 5;
  const EvaluateResult r = EvaluateMatrix(ws, 2);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.text, "X( 1) =  1\r\nX( 2) =  2\r\n");
  EXPECT_EQ(ws.matX(3), 5);
}

// An overflow deep in the trailing columns of a later block, once left in
// place and once moved by a later exchange, is still found by the final scan.
TEST(EliminateBlocked, FindsAnOverflowOfALaterBlockAfterExchanges) {
  // At step 50 the multiplier of row 60 is 0.5 / 1, so its column 70 becomes -1.7e308 - 0.5 *
  // 1e308 = -2.2e308, beyond the largest double. In the second round the 2 in row 65 beats the 1
  // on the diagonal at step 60, and the exchange carries the infinity to row 65.
  for (bool exchangedLater : {false, true}) {
    const int n = 80;
    std::vector<double> a(n * n, 0.0), b(n, 1.0);
    for (int i = 0; i < n; ++i) a[i * n + i] = 1;
    a[49 * n + 69] = 1e308;                  // pivot row 50 reaches column 70
    a[59 * n + 49] = 0.5;                    // row 60 is reduced by it at step 50 ...
    a[59 * n + 69] = -1.7e308;               // ... and its column 70 overflows to -inf
    if (exchangedLater) a[64 * n + 59] = 2;  // step 60 then exchanges rows 60 and 65
    std::vector<double> a1 = a, b1 = b, a2 = a, b2 = b;
    EXPECT_FALSE(detail::EliminateReference(a1.data(), n, b1.data(), n));
    EXPECT_FALSE(detail::EliminateBlocked(a2.data(), n, b2.data(), n));
    EquationWorkspace ws = MakeWorkspace(n, a, b);
    const EvaluateResult r = EvaluateMatrix(ws, n);
    EXPECT_TRUE(r.arithmeticFault);
    // The fault comes in the elimination, before back substitution writes anything, so X holds
    // only zeros.
    for (int i = 1; i <= n; ++i) EXPECT_EQ(ws.matX(i), 0);
  }
}

// Random systems of several kinds: dense reals, small integers (ties, exact
// zero pivots, singular systems), huge values (overflow at any step), and a
// few non-finite inputs; sizes around the block edges.
struct RandomSystem {
  int n;
  std::size_t ld;
  std::vector<double> a, b;
};

// Odd kinds get three extra columns of zeros per row (ld = n + 3), so kernels that confuse n with
// the row stride give wrong results. Kinds 5 and 6 take the default branch, whose values spread
// over nearly the whole exponent range, subnormals included. The generator is passed by reference,
// so each system depends on the draws before it.
RandomSystem Draw(std::mt19937_64& rng, int n, int kind) {
  RandomSystem s{n, static_cast<std::size_t>(n + (kind % 2) * 3), {}, {}};
  s.a.assign(s.ld * n, 0.0);
  s.b.assign(n, 0.0);
  std::uniform_real_distribution<double> real(-1, 1);
  std::uniform_int_distribution<int> small(-2, 2);
  const auto value = [&] {
    switch (kind) {
      case 0:
      case 1:
        return real(rng);
      case 2:
      case 3:
        return double(small(rng));
      case 4:
        return real(rng) * 1e306;
      default:
        return std::ldexp(real(rng), std::uniform_int_distribution<int>(-1070, 1020)(rng));
    }
  };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) s.a[i * s.ld + j] = value();
    s.b[i] = value();
  }
  if (kind == 6 && n > 1) s.a[(n - 1) * s.ld] = kInf;  // lower-left: never an operand
  return s;
}

// The SSE2 tiles, which AVX2 machines never pick, against the reference.
TEST(EliminateBlocked, TheSse2PathMatchesTheReferenceBitForBit) {
  std::mt19937_64 rng(20261223);
  int compared = 0;
  for (int n : {8, 33, 65, 131}) {
    for (int kind = 0; kind <= 4; ++kind) {
      const RandomSystem s = Draw(rng, n, kind);
      SCOPED_TRACE(testing::Message() << "n=" << n << " kind=" << kind);
      std::vector<double> a1 = s.a, b1 = s.b, a2 = s.a, b2 = s.b;
      const bool ok1 = detail::EliminateReference(a1.data(), s.ld, b1.data(), n);
      const bool ok2 =
          detail::EliminateBlockedWith(a2.data(), s.ld, b2.data(), n, detail::VectorPath::kSse2);
      ASSERT_EQ(ok1, ok2);
      // After a fault the two matrices may differ, because the reference stops at once while the
      // blocked form can find the fault only afterwards. Only the verdict is compared then.
      if (!ok1) continue;
      // The size covers the padding columns too, so a stray write past column n shows up as a
      // difference.
      ASSERT_TRUE(SameBits(a1.data(), a2.data(), a1.size()));
      ASSERT_TRUE(SameBits(b1.data(), b2.data(), b1.size()));
      ++compared;
    }
  }
  // At most 20 systems can be compared here; without this check the test would pass even if nearly
  // all of them faulted.
  EXPECT_GT(compared, 10);
}

TEST(EliminateBlocked, MatchesTheReferenceBitForBit) {
  std::mt19937_64 rng(20261222);
  int solved = 0, faulted = 0, backSolved = 0, backFaulted = 0;
  for (int n : {1, 2, 3, 7, 31, 32, 33, 34, 63, 65, 100, 131, 301}) {
    for (int kind = 0; kind <= 6; ++kind) {
      for (int rep = 0; rep < 3; ++rep) {
        if (n > 200 && (rep > 0 || kind % 2 == 1)) continue;  // a few large ones suffice
        const RandomSystem s = Draw(rng, n, kind);
        SCOPED_TRACE(testing::Message() << "n=" << n << " kind=" << kind << " rep=" << rep);
        // The kernels: the eliminated A and B of a fault-free elimination.
        std::vector<double> a1 = s.a, b1 = s.b, a2 = s.a, b2 = s.b;
        // The reference fills its whole list with row numbers from 0 up, so an entry that the
        // blocked form left at -1 would make the lists differ.
        std::vector<int> p1(n, -1), p2(n, -1);
        const bool ok1 = detail::EliminateReference(a1.data(), s.ld, b1.data(), n, p1.data());
        // The blocked kernel is run on finite input only. For other systems ok1 stands in for its
        // answer, and the whole solve further down still compares the two solvers.
        const bool finite = detail::AllFinite(s.a.data(), s.ld, s.b.data(), n);
        const bool ok2 =
            finite ? detail::EliminateBlocked(a2.data(), s.ld, b2.data(), n, p2.data()) : ok1;
        ASSERT_EQ(ok1, ok2);
        // Kind 6 is left out because for n > 1 its infinity kept the blocked kernel from running,
        // and a2 and b2 still hold the input.
        if (ok1 && kind != 6) {
          ASSERT_TRUE(SameBits(a1.data(), a2.data(), a1.size()));
          ASSERT_TRUE(SameBits(b1.data(), b2.data(), b1.size()));
          // The exchanges the accuracy estimate reads.
          if (finite) {
            ASSERT_EQ(p1, p2);
          }
        }
        if (ok1) {
          // Both back substitutions on the eliminated system, faults included.
          std::vector<double> x1(n, 0.0), x2(n, 0.0);
          // Both calls read the reference's a1 and b1, so a difference here can come only from the
          // back substitution.
          const bool back1 =
              detail::BackSubstituteReference(a1.data(), s.ld, b1.data(), x1.data(), n);
          const bool back2 = detail::BackSubstitute(a1.data(), s.ld, b1.data(), x2.data(), n);
          ASSERT_EQ(back1, back2);
          // Checked on faults as well: the unknowns computed before the stop must agree, and so
          // must those left at 0.
          ASSERT_TRUE(SameBits(x1.data(), x2.data(), n));
          (back1 ? backSolved : backFaulted)++;
        }
        // The whole solve through the workspace.
        EquationWorkspace w1 = MakeWorkspace(n, std::vector<double>(n * n), s.b);
        // Copied cell by cell, since the rows of s.a may be longer than n.
        for (int i = 0; i < n; ++i) {
          for (int j = 0; j < n; ++j) w1.matA(i + 1, j + 1) = s.a[i * s.ld + j];
        }
        EquationWorkspace w2 = w1;
        const EvaluateResult r1 = EvaluateMatrixReference(w1, n);
        const EvaluateResult r2 = EvaluateMatrix(w2, n);
        ASSERT_EQ(r1.ok, r2.ok);
        ASSERT_EQ(r1.text, r2.text);
        // Compared whether or not the solve succeeded, since a failed one also leaves defined
        // values in X.
        ASSERT_TRUE(SameBits(w1.matX.data(), w2.matX.data(), n));
        ASSERT_TRUE(SameBits(w1.matA.data(), w2.matA.data(), std::size_t(n) * n));
        (r1.ok ? solved : faulted)++;
      }
    }
  }
  // Both outcomes must really have been compared.
  EXPECT_GT(solved, 50);
  EXPECT_GT(faulted, 30);
  EXPECT_GT(backSolved, 50);
  EXPECT_GT(backFaulted, 5);
}

}  // namespace
}  // namespace velna
