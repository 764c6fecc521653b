#include "solve/core/kernel/eliminate_fast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"
#include "solve/core/kernel/eliminate.h"
#include "solve/core/kernel/eliminate_kernels.h"
#include "solve/core/kernel/eliminate_reference.h"

namespace solve {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

enum class Flavour { kDense, kExchanges, kSkippedRows, kNonFinite, kWideRange };

struct System {
  int n;
  std::vector<double> a, b;
};

// Random systems with the features the kernel must get exactly right.
System MakeSystem(int n, Flavour flavour, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  System s{n, std::vector<double>(static_cast<std::size_t>(n) * n), std::vector<double>(n)};
  auto at = [&](int i, int j) -> double& { return s.a[static_cast<std::size_t>(i) * n + j]; };
  for (double& v : s.a) v = value(rng);
  for (double& v : s.b) v = value(rng);
  switch (flavour) {
    case Flavour::kDense:
      break;
    case Flavour::kExchanges:
      // Rows i and i+1 equal up to column i+1 stay equal through the steps
      // before, so step i makes the pivot of step i+1 exactly zero.
      at(0, 0) = 0.0;
      for (int i = 1; i + 2 < n; i += 1 + static_cast<int>(rng() % 9))
        for (int k = 0; k <= i + 1; ++k) at(i + 1, k) = at(i, k);
      break;
    case Flavour::kSkippedRows:
      // Leading zeros: those rows are skipped, unchanged, at the first steps.
      for (int i = 1; i < n; ++i)
        if (rng() % 3 == 0)
          for (int k = 0, zeros = static_cast<int>(rng() % (i + 1)); k < zeros; ++k) at(i, k) = 0.0;
      break;
    case Flavour::kNonFinite:
      // A NaN entry in a pivot column skips its row; inf and NaN elsewhere spread.
      at(static_cast<int>(rng() % n), static_cast<int>(rng() % n)) = kNan;
      at(static_cast<int>(rng() % n), static_cast<int>(rng() % n)) = kInf;
      at(static_cast<int>(rng() % n), static_cast<int>(rng() % n)) = -kInf;
      break;
    case Flavour::kWideRange:
      // Rows scaled far out, zeros and subnormals: the reciprocal guard must
      // send these to the division.
      for (int i = 0; i < n; ++i) {
        const double scale = std::ldexp(1.0, static_cast<int>(rng() % 1400) - 700);
        for (int k = 0; k < n; ++k) at(i, k) *= scale;
      }
      for (int t = 0; t < n; ++t)
        at(static_cast<int>(rng() % n), static_cast<int>(rng() % n)) = rng() % 2 ? 0.0 : 3e-320;
      break;
  }
  return s;
}

void Reference(const System& s, std::vector<double>* a, std::vector<double>* b,
               LeftOfDiagonal left = LeftOfDiagonal::kEliminated,
               std::vector<std::int32_t>* exchanges = nullptr) {
  DenseMatrix m(s.n, s.n);
  DenseVector v(s.n);
  std::memcpy(m.Data(), s.a.data(), s.a.size() * sizeof(double));
  std::memcpy(v.Data(), s.b.data(), s.b.size() * sizeof(double));
  if (exchanges != nullptr) exchanges->assign(s.n, -1);
  ForwardEliminateReference(m, v, left, exchanges != nullptr ? exchanges->data() : nullptr);
  a->assign(m.Data(), m.Data() + s.a.size());
  b->assign(v.Data(), v.Data() + s.b.size());
}

// First (row, column) whose bits differ, or "" when the compared part matches.
std::string FirstDifference(const std::vector<double>& got, const std::vector<double>& want, int n,
                            bool upperOnly) {
  for (int i = 0; i < n; ++i)
    for (int k = upperOnly ? i : 0; k < n; ++k) {
      const std::size_t at = static_cast<std::size_t>(i) * n + k;
      if (std::memcmp(&got[at], &want[at], sizeof(double)) != 0)
        return "a(" + std::to_string(i) + "," + std::to_string(k) + ")";
    }
  return "";
}

TEST(ForwardEliminateFastTest, MatchesTheReferenceBitForBit) {
  const int sizes[] = {2, 3, 5, 8, 31, 33, 64, 65, 66, 129, 150};
  const Flavour flavours[] = {Flavour::kDense, Flavour::kExchanges, Flavour::kSkippedRows,
                              Flavour::kNonFinite, Flavour::kWideRange};
  const DivisionPath paths[] = {DivisionPath::kPortable, DivisionPath::kAvx2Divide,
                                DivisionPath::kAvx2Reciprocal};
  std::uint64_t seed = 1;
  for (int n : sizes)
    for (Flavour flavour : flavours) {
      const System s = MakeSystem(n, flavour, seed++);
      std::vector<double> wantA, wantB, wantFactors, wantFactorsB;
      std::vector<std::int32_t> wantExchanges;
      Reference(s, &wantA, &wantB);
      Reference(s, &wantFactors, &wantFactorsB, LeftOfDiagonal::kFactors, &wantExchanges);
      ASSERT_EQ(std::memcmp(wantB.data(), wantFactorsB.data(), wantB.size() * sizeof(double)), 0);
      ASSERT_EQ(FirstDifference(wantFactors, wantA, n, true), "");
      for (DivisionPath path : paths)
        for (int threads : {1, 2, 7})
          for (EliminateScope scope : {EliminateScope::kUpperAndB, EliminateScope::kWholeMatrix}) {
            SCOPED_TRACE("n=" + std::to_string(n) + " flavour=" + std::to_string(int(flavour)) +
                         " path=" + std::to_string(int(path)) +
                         " threads=" + std::to_string(threads) +
                         " whole=" + std::to_string(scope == EliminateScope::kWholeMatrix));
            std::vector<double> a = s.a, b = s.b;
            std::vector<std::int32_t> exchanges(n, -1);
            FastEliminateOptions options;
            options.threads = threads;
            options.division = path;
            options.scope = scope;
            options.exchanges = exchanges.data();
            ASSERT_TRUE(ForwardEliminateFast(a.data(), b.data(), n, options));
            // The upper scope keeps the factors left of the diagonal, as the
            // reference does when asked to.
            ASSERT_EQ(FirstDifference(a, scope == EliminateScope::kUpperAndB ? wantFactors : wantA,
                                      n, false),
                      "");
            ASSERT_EQ(std::memcmp(b.data(), wantB.data(), b.size() * sizeof(double)), 0);
            ASSERT_EQ(exchanges, wantExchanges);
          }
    }
}

// Over many blocks each block is factored once ahead, by whichever member
// finishes the trailing items on its rows last, or by every member itself
// when that is late; with fewer members than a block's eight row groups an
// owner holds several of them. Every way must give the reference's bits.
TEST(ForwardEliminateFastTest, MatchesTheReferenceOverManyBlocksAtOddThreadCounts) {
  std::uint64_t seed = 700;
  for (int n : {200, 333})
    for (Flavour flavour : {Flavour::kDense, Flavour::kExchanges, Flavour::kSkippedRows}) {
      const System s = MakeSystem(n, flavour, seed++);
      std::vector<double> wantA, wantB, wantFactors, wantFactorsB;
      Reference(s, &wantA, &wantB);
      Reference(s, &wantFactors, &wantFactorsB, LeftOfDiagonal::kFactors);
      for (int threads : {3, 5, 9, 15})
        for (EliminateScope scope : {EliminateScope::kUpperAndB, EliminateScope::kWholeMatrix})
          for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE("n=" + std::to_string(n) + " flavour=" + std::to_string(int(flavour)) +
                         " threads=" + std::to_string(threads) +
                         " whole=" + std::to_string(scope == EliminateScope::kWholeMatrix));
            std::vector<double> a = s.a, b = s.b;
            FastEliminateOptions options;
            options.threads = threads;
            options.scope = scope;
            ASSERT_TRUE(ForwardEliminateFast(a.data(), b.data(), n, options));
            ASSERT_EQ(FirstDifference(a, scope == EliminateScope::kUpperAndB ? wantFactors : wantA,
                                      n, false),
                      "");
            ASSERT_EQ(std::memcmp(b.data(), wantB.data(), b.size() * sizeof(double)), 0);
          }
    }
}

// The default scope skips the columns left of each pivot: the reference
// writes 1/1 - 2/2 = 0 into a(1,0), the kernel leaves the 1 it never reads.
TEST(ForwardEliminateFastTest, UpperScopeLeavesTheEntriesBelowTheDiagonal) {
  std::vector<double> a = {2, 1, 1, 3}, b = {3, 5};
  ASSERT_TRUE(ForwardEliminateFast(a.data(), b.data(), 2));
  EXPECT_EQ(a, (std::vector<double>{2, 1, 1, 2.5}));
  EXPECT_EQ(b, (std::vector<double>{3, 3.5}));
}

TEST(ForwardEliminateFastTest, NoUsableRowLeavesTheColumnAlone) {
  std::vector<double> a = {0, 1, 5, kNan, 2, 1, 0, 4, 2}, b = {1, 2, 3};
  const System s{3, a, b};
  std::vector<double> wantA, wantB;
  Reference(s, &wantA, &wantB);
  FastEliminateOptions options;
  options.scope = EliminateScope::kWholeMatrix;
  ASSERT_TRUE(ForwardEliminateFast(a.data(), b.data(), 3, options));
  EXPECT_EQ(FirstDifference(a, wantA, 3, false), "");
  EXPECT_EQ(std::memcmp(b.data(), wantB.data(), sizeof(double) * 3), 0);
}

TEST(ForwardEliminateFastTest, ProgressRisesAndCanStopTheRun) {
  const System s = MakeSystem(300, Flavour::kDense, 99);
  std::vector<double> a = s.a, b = s.b;
  std::vector<double> seen;
  FastEliminateOptions options;
  options.threads = 3;
  options.progress = [&](double f) {
    seen.push_back(f);
    return true;
  };
  ASSERT_TRUE(ForwardEliminateFast(a.data(), b.data(), s.n, options));
  ASSERT_FALSE(seen.empty());
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);

  int calls = 0;
  options.progress = [&](double) { return ++calls < 2; };
  a = s.a;
  b = s.b;
  EXPECT_FALSE(ForwardEliminateFast(a.data(), b.data(), s.n, options));
  EXPECT_EQ(calls, 2);
}

// SolveSystem runs the kernel in its upper scope; x must still be the
// reference's x, bit for bit, at any thread count.
TEST(SolveSystemFastTest, UnknownsMatchTheReferenceAtEveryThreadCount) {
  for (Flavour flavour : {Flavour::kDense, Flavour::kExchanges, Flavour::kNonFinite}) {
    const System s = MakeSystem(97, flavour, 500 + static_cast<int>(flavour));
    std::vector<double> ea, eb;
    Reference(s, &ea, &eb);
    std::vector<double> want(s.n);
    for (int r = s.n - 1; r >= 0; --r) {
      double sum = 0.0;
      for (int c = r + 1; c < s.n; ++c)
        sum = want[c] * ea[static_cast<std::size_t>(r) * s.n + c] + sum;
      want[r] = (eb[r] - sum) * (1.0 / ea[static_cast<std::size_t>(r) * s.n + r]);
    }
    DenseMatrix a(s.n, s.n);
    DenseVector b(s.n);
    std::memcpy(a.Data(), s.a.data(), s.a.size() * sizeof(double));
    std::memcpy(b.Data(), s.b.data(), s.b.size() * sizeof(double));
    for (int threads : {1, 2, 7}) {
      SolveOptions options;
      options.threads = threads;
      const std::optional<DenseVector> x = SolveSystem(a, b, options);
      ASSERT_TRUE(x.has_value());
      EXPECT_EQ(std::memcmp(x->Data(), want.data(), want.size() * sizeof(double)), 0)
          << "threads=" << threads << " flavour=" << static_cast<int>(flavour);
    }
  }
}

// The kernel's running bound trusts these maxima: a NaN or inf quotient must
// make the bound infinite, never be skipped by a comparison.
TEST(MaxMagnitudeTest, NonFiniteValuesGiveInfinity) {
  const struct {
    std::vector<double> values;
    double max;
  } cases[] = {
      {{}, 0.0},      {{1.0, -3.0, 2.0}, 3.0}, {{-0.0, 0.0}, 0.0}, {{1.0, kNan, 2.0}, kInf},
      {{kNan}, kInf}, {{5.0, -kInf}, kInf},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kernel::MaxMagnitude(c.values.data(), c.values.size()), c.max);
  }
}

}  // namespace
}  // namespace solve
