/*
 * Checks the dense kernel on matrices small enough to work out by hand, then on ones large enough
 * to reach the threaded path. A product feeds a difference, whose squared norm is the discrepancy,
 * so the first test follows that chain from end to end. The other tests pin the summation order,
 * the mismatch message and the bitwise equality of threaded and plain products.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "solve/core/kernel/residual.h"

namespace solve {
namespace {

DenseVector Vec(const std::vector<double>& values) {
  DenseVector v(static_cast<int>(values.size()));
  for (int i = 0; i < v.Length(); ++i) v.Set(i, values[i]);
  return v;
}

TEST(ResidualTest, MultiplySubtractAndSquaredNorm) {
  DenseMatrix a(2, 2);
  a.Set(0, 0, 2.0);
  a.Set(0, 1, 1.0);
  a.Set(1, 0, -1.0);
  a.Set(1, 1, 3.0);
  const DenseVector y = Multiply(a, Vec({1.0, 2.0}));
  ASSERT_EQ(y.Length(), 2);
  EXPECT_EQ(y.Get(0), 4.0);
  EXPECT_EQ(y.Get(1), 5.0);

  // The second operand is longer on purpose: only u's length counts, so 100.0 is ignored and w is
  // (4 - 1, 5 - 7).
  const DenseVector w = Subtract(y, Vec({1.0, 7.0, 100.0}));
  ASSERT_EQ(w.Length(), 2);
  EXPECT_EQ(w.Get(0), 3.0);
  EXPECT_EQ(w.Get(1), -2.0);
  EXPECT_EQ(SquaredNorm(w), 13.0);
  EXPECT_EQ(SquaredNorm(DenseVector(0)), 0.0);
}

// 1 + 1e-16 + 1e-16 is 1 when summed from the left and 1 + 2^-52 from the
// right, so these pin the ascending order of both sums.
TEST(ResidualTest, SumsRunInAscendingIndexOrder) {
  // Half the gap above 1.0 is about 1.11e-16, so a lone 1e-16 is rounded away, but two added first
  // make 2e-16, which is not.
  EXPECT_EQ(SquaredNorm(Vec({1.0, 1e-8, 1e-8})), 1.0);
  EXPECT_NE(SquaredNorm(Vec({1e-8, 1e-8, 1.0})), 1.0);

  DenseMatrix a(3, 3);
  for (int j = 0; j < 3; ++j) a.Set(0, j, j == 0 ? 1.0 : 1e-16);
  EXPECT_EQ(Multiply(a, Vec({1.0, 1.0, 1.0})).Get(0), 1.0);
}

TEST(ResidualTest, MultiplyLengthMismatchWritesTheErrorOnceAndReturnsZeros) {
  DenseMatrix a(2, 2);
  testing::internal::CaptureStdout();
  const DenseVector y = Multiply(a, Vec({1.0, 2.0, 3.0}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n Error 1: different dimensions of Matrix and Stolb.\n");
  ASSERT_EQ(y.Length(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(y.Get(i), 0.0);
}

TEST(MultiplyTest, ThreadedRowsGiveTheSameBits) {
  std::mt19937_64 rng(8);
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  // Both sizes pass the 512 threshold, and n / 256 caps the team at 2 and 4 threads. 1031 rows on
  // one thread leave 1031 % 4 = 3 for the single-row loop.
  for (int n : {600, 1031}) {
    DenseMatrix a(n, n);
    DenseVector x(n);
    for (int i = 0; i < n; ++i) {
      x.Set(i, value(rng));
      for (int j = 0; j < n; ++j) a.Set(i, j, value(rng));
    }
    const DenseVector want = Multiply(a, x);
    for (int threads : {1, 2, 7}) {
      const DenseVector got = Multiply(a, x, threads);
      EXPECT_EQ(std::memcmp(got.Data(), want.Data(), sizeof(double) * n), 0) << n << " " << threads;
    }
  }
}

}  // namespace
}  // namespace solve
