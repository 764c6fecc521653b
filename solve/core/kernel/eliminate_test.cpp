/*
 * Checks the forward elimination and the full solve, comparing bit patterns wherever exact
 * rounding matters. Small helpers turn literal tables into matrices and vectors, which go through
 * an in-place elimination or through SolveSystem, and the expected tables pass through the same
 * helpers before the comparison. Random systems hold ForwardEliminate to the reference on equal
 * inputs. Other tests pin the arithmetic itself: a reciprocal instead of a division, the order of
 * operations in a 3x3 solve, and non-finite unknowns instead of errors for singular input.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "solve/core/kernel/eliminate.h"
#include "solve/core/kernel/eliminate_reference.h"
#include "solve/core/kernel/residual.h"

namespace solve {
namespace {

using Rows = std::vector<std::vector<double>>;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The row count sets both dimensions, so each row must hold at least that many values; an empty
// table gives a 0 x 0 matrix. Every entry is set, so nothing depends on what the constructor fills
// in.
DenseMatrix Mat(const Rows& rows) {
  const int n = static_cast<int>(rows.size());
  DenseMatrix a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a.Set(i, j, rows[i][j]);
  return a;
}

DenseVector Vec(const std::vector<double>& values) {
  DenseVector v(static_cast<int>(values.size()));
  for (int i = 0; i < v.Length(); ++i) v.Set(i, values[i]);
  return v;
}

// Bits, so that NaN, -0 and last-bit differences all count.
std::vector<std::uint64_t> Bits(const DenseVector& v) {
  std::vector<std::uint64_t> out;
  for (int i = 0; i < v.Length(); ++i) out.push_back(std::bit_cast<std::uint64_t>(v.Get(i)));
  return out;
}
// Row by row, without the shape: the comparison sees the entries and their number only.
std::vector<std::uint64_t> Bits(const DenseMatrix& a) {
  std::vector<std::uint64_t> out;
  for (int i = 0; i < a.Rows(); ++i)
    for (int j = 0; j < a.Cols(); ++j) out.push_back(std::bit_cast<std::uint64_t>(a.Get(i, j)));
  return out;
}
std::vector<std::uint64_t> Bits(const std::vector<double>& values) {
  return Bits(Vec(values));
}
std::vector<std::uint64_t> Bits(const Rows& rows) {
  return Bits(Mat(rows));
}

// Fifteen significant digits hide differences in the last bits, so this suits readable
// expectations, not exact ones.
std::string G15(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

struct EliminateCase {
  const char* name;
  Rows a;
  std::vector<double> b;
  Rows expectedA;
  std::vector<double> expectedB;
};

TEST(ForwardEliminateTest, EliminatedSystems) {
  // Second case by hand: row 1 has divisor 1 and the pivot is 2, so its entries become 1/1 - 2/2 =
  // 0 and 3/1 - 1/2 = 2.5, and b becomes 5/1 - 3/2 = 3.5. Inexact expectations are written as the
  // same divisions and subtraction, so that they round as the elimination does.
  const EliminateCase cases[] = {
      {"1x1 is left alone", {{0.0}}, {3.0}, {{0.0}}, {3.0}},
      {"both rows scaled by their own pivot-column entry",
       {{2, 1}, {1, 3}},
       {3, 5},
       {{2, 1}, {0, 2.5}},
       {3, 3.5}},
      {"zero pivot exchanges rows and b", {{0, 1}, {1, 1}}, {2, 3}, {{1, 1}, {0, 1}}, {3, 2}},
      {"tiny nonzero pivot is never exchanged",
       {{1e-300, 1}, {1, 1}},
       {1, 2},
       {{1e-300, 1}, {0, 1.0 / 1 - 1.0 / 1e-300}},
       {1, 2.0 / 1 - 1.0 / 1e-300}},
      {"NaN pivot is exchanged; a NaN entry below is skipped",
       {{kNan, 1}, {2, 1}},
       {1, 4},
       {{2, 1}, {kNan, 1}},
       {4, 1}},
      {"the search passes over a NaN candidate",
       {{0, 0, 1}, {kNan, 1, 1}, {3, 1, 0}},
       {1, 2, 3},
       {{3, 1, 0}, {kNan, 1, 1}, {0, 0, 1}},
       {3, 2, 1}},
      {"search takes the first usable row, not the largest",
       {{0, 1, 0}, {2, 0, 1}, {9, 0, 1}},
       {1, 2, 3},
       {{2, 0, 1}, {0, 1, 0}, {9.0 / 9 - 2.0 / 2, 0.0 / 9 - 0.0 / 2, 1.0 / 9 - 1.0 / 2}},
       {2, 1, 3.0 / 9 - 2.0 / 2}},
      {"rows with a zero pivot-column entry stay unchanged",
       {{2, 0}, {0, 4}},
       {1, 1},
       {{2, 0}, {0, 4}},
       {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DenseMatrix a = Mat(c.a);
    DenseVector b = Vec(c.b);
    ForwardEliminate(a, b);
    EXPECT_EQ(Bits(a), Bits(c.expectedA));
    EXPECT_EQ(Bits(b), Bits(c.expectedB));
  }
}

// The factors the condition estimate reads: each entry left of the diagonal
// keeps its row's divisor of that step and moves with its row at a later
// exchange; the exchanges are reported per step.
TEST(ForwardEliminateReferenceTest, KeepsTheFactorsAndReportsTheExchanges) {
  // The later exchange, traced: step 0 divides row 1 by 1 and row 2 by 2, leaving {0, 1} with b =
  // 1 and {0.5, 1} with b = 1.5 right of the kept divisors. The pivot of step 1 is then 0, so rows
  // 1 and 2 swap whole, divisors included, and exchanges[1] is 2. The last entry has no step and
  // stays its own index.
  const struct {
    const char* name;
    Rows a;
    std::vector<double> b;
    Rows factors;
    std::vector<double> expectedB;
    std::vector<std::int32_t> exchanges;
  } cases[] = {
      {"no exchange: the divisor stays",
       {{2, 1}, {1, 3}},
       {3, 5},
       {{2, 1}, {1, 2.5}},
       {3, 3.5},
       {0, 1}},
      {"first step exchanges", {{0, 1}, {1, 1}}, {2, 3}, {{1, 1}, {0, 1}}, {3, 2}, {1, 1}},
      {"a later exchange carries the earlier divisors along",
       {{1, 1, 1}, {1, 1, 2}, {2, 3, 4}},
       {3, 4, 9},
       {{1, 1, 1}, {2, 0.5, 1}, {1, 0, 1}},
       {3, 1.5, 1},
       {0, 2, 2}},
      {"no usable row: the column is left and nothing exchanged",
       {{0, 1}, {0, 2}},
       {1, 1},
       {{0, 1}, {0, 2}},
       {1, 1},
       {0, 1}},
      {"1x1", {{5}}, {1}, {{5}}, {1}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DenseMatrix a = Mat(c.a);
    DenseVector b = Vec(c.b);
    // Filled with -1, which is no row index, so an entry left unwritten fails the comparison, even
    // for 1x1, where no step runs.
    std::vector<std::int32_t> exchanges(c.b.size(), -1);
    ForwardEliminateReference(a, b, LeftOfDiagonal::kFactors, exchanges.data());
    EXPECT_EQ(Bits(a), Bits(c.factors));
    EXPECT_EQ(Bits(b), Bits(c.expectedB));
    EXPECT_EQ(exchanges, c.exchanges);
  }
}

// Guards the production entry point once it stops calling the oracle.
TEST(ForwardEliminateTest, MatchesTheReferenceBitForBit) {
  // The fixed seed repeats the same systems on each run, so a failure can be reproduced.
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  std::uniform_int_distribution<int> pick(0, 5);
  // Sizes 0 and 1 are included because there the reference returns before its first step.
  for (int n = 0; n <= 12; ++n) {
    for (int trial = 0; trial < 4; ++trial) {
      DenseMatrix a(n, n);
      DenseVector b(n);
      for (int i = 0; i < n; ++i) {
        b.Set(i, value(rng));
        // Some zeros, so exchanges and skipped rows happen too.
        for (int j = 0; j < n; ++j) a.Set(i, j, pick(rng) == 0 ? 0.0 : value(rng));
      }
      // Taken before the first elimination, which overwrites a and b; both routines must start
      // from the same input.
      DenseMatrix ar(a);
      DenseVector br(b);
      ForwardEliminate(a, b);
      ForwardEliminateReference(ar, br);
      ASSERT_EQ(Bits(a), Bits(ar)) << "n = " << n;
      ASSERT_EQ(Bits(b), Bits(br)) << "n = " << n;
    }
  }
}

struct SolveCase {
  const char* name;
  Rows a;
  std::vector<double> b;
  std::vector<std::string> x;  // as %.15g writes it
};

TEST(SolveSystemTest, SmallSystemsSolveWithZeroResidual) {
  const SolveCase cases[] = {
      {"empty", {}, {}, {}},
      {"2x2", {{2, 1}, {1, 3}}, {3, 5}, {"0.8", "1.4"}},
      {"zero pivot", {{0, 1}, {1, 1}}, {2, 3}, {"1", "2"}},
      {"identity",
       {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
       {0.1, -2.5, 1e300},
       {"0.1", "-2.5", "1e+300"}},
      {"diagonal", {{2, 0}, {0, 4}}, {1, 1}, {"0.5", "0.25"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DenseMatrix a = Mat(c.a);
    const DenseVector b = Vec(c.b);
    const DenseVector x = SolveSystem(a, b);
    // A wrong length must stop the test here, since the loop below indexes the expected strings by
    // x's length.
    ASSERT_EQ(x.Length(), b.Length());
    for (int i = 0; i < x.Length(); ++i) EXPECT_EQ(G15(x.Get(i)), c.x[i]) << i;
    EXPECT_EQ(SquaredNorm(Subtract(Multiply(a, x), b)), 0.0);
    // The inputs are read only.
    EXPECT_EQ(Bits(a), Bits(c.a));
    EXPECT_EQ(Bits(b), Bits(c.b));
  }
}

// No entry is set, so this relies on the two-argument constructor giving the identity. 7e-310 is
// subnormal and would be lost if small values were flushed to zero.
TEST(SolveSystemTest, IdentityReturnsBExactly) {
  const DenseVector b = Vec({0.1, -1.0 / 3, 7e-310});
  EXPECT_EQ(Bits(SolveSystem(DenseMatrix(3, 3), b)), Bits(b));
}

// 5 / 3 and 5 * (1 / 3) differ in the last bit.
TEST(SolveSystemTest, OneByOneMultipliesByTheReciprocal) {
  // Without this difference the check below could not tell a division from a multiplication by the
  // reciprocal.
  ASSERT_NE(5.0 / 3.0, 5.0 * (1.0 / 3.0));
  const DenseVector x = SolveSystem(Mat({{3.0}}), Vec({5.0}));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(x.Get(0)),
            std::bit_cast<std::uint64_t>(5.0 * (1.0 / 3.0)));
}

// The 3x3 system worked by hand, operation by operation, in the order the
// algorithm states; partial pivoting or multiplier updates give other bits.
TEST(SolveSystemTest, ThreeByThreeMatchesTheHandWorkedBits) {
  const Rows rows = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
  const DenseMatrix a = Mat(rows);
  const DenseVector b = Vec({6, 15, 25});

  double r0[3] = {1, 2, 3}, r1[3] = {4, 5, 6}, r2[3] = {7, 8, 10};
  double b0 = 6, b1 = 15, b2 = 25;
  // The divisors 4 and 7 are the rows' leading entries written as literals, because the loops
  // overwrite r1[0] and r2[0] at k = 0.
  b1 = b1 / 4 - b0 / 1;
  for (int k = 0; k < 3; ++k) r1[k] = r1[k] / 4 - r0[k] / 1;
  b2 = b2 / 7 - b0 / 1;
  for (int k = 0; k < 3; ++k) r2[k] = r2[k] / 7 - r0[k] / 1;
  // Saved before the loop, which overwrites r2[1] at k = 1 while k = 2 still needs the old
  // divisor.
  const double d = r1[1], e = r2[1];
  b2 = b2 / e - b1 / d;
  for (int k = 0; k < 3; ++k) r2[k] = r2[k] / e - r1[k] / d;
  // Back substitution from the last row up. Each sum starts at 0.0 and adds the column nearest the
  // diagonal first, as for x0: x1's term, then x2's. Another order could round differently.
  const double x2 = (b2 - 0.0) * (1.0 / r2[2]);
  const double x1 = (b1 - (x2 * r1[2] + 0.0)) * (1.0 / r1[1]);
  const double x0 = (b0 - (x2 * r0[2] + (x1 * r0[1] + 0.0))) * (1.0 / r0[0]);

  const DenseVector x = SolveSystem(a, b);
  EXPECT_EQ(Bits(x), Bits(std::vector<double>{x0, x1, x2}));
  // The exact solution is (1, 1, 1); the middle unknown shows the rounding error that the expected
  // bits include.
  EXPECT_EQ(G15(x.Get(0)), "1");
  EXPECT_EQ(G15(x.Get(1)), "0.999999999999997");
  EXPECT_EQ(G15(x.Get(2)), "1");
  const double residual = SquaredNorm(Subtract(Multiply(a, x), b));
  // The narrow window pins the size of a residual that is small but not zero.
  EXPECT_GT(residual, 5.0e-29);
  EXPECT_LT(residual, 5.1e-29);
}

TEST(SolveSystemTest, SingularMatricesGiveNonFiniteUnknownsNotErrors) {
  // The last diagonal element becomes zero.
  const DenseVector x = SolveSystem(Mat({{1, 2}, {2, 4}}), Vec({1, 1}));
  // Row 1 becomes 4/2 - 2/1 = 0 with b = 1/2 - 1/1 = -0.5, so x1 = -0.5 * (1/0) = -inf, and x0 = 1
  // - 2 * -inf = +inf.
  EXPECT_EQ(x.Get(1), -kInf);
  EXPECT_EQ(x.Get(0), kInf);

  // No row below can replace the zero pivot: the column is left as it is.
  DenseMatrix a = Mat({{0, 1}, {0, 2}});
  DenseVector b = Vec({1, 1});
  ForwardEliminate(a, b);
  EXPECT_EQ(Bits(a), Bits(Rows{{0, 1}, {0, 2}}));
  const DenseVector y = SolveSystem(a, b);
  ASSERT_EQ(y.Length(), 2);
  EXPECT_FALSE(std::isfinite(y.Get(0)));

  // An all-zero matrix still yields n values.
  const DenseVector z =
      SolveSystem(DenseMatrix(Mat({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}})), Vec({1, 2, 3}));
  ASSERT_EQ(z.Length(), 3);
  // Only finiteness is checked, so infinity and NaN both pass.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(std::isfinite(z.Get(i)));
}

}  // namespace
}  // namespace solve
