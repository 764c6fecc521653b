#include "solve/core/kernel/reciprocal_division.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "solve/core/kernel/reciprocal_division_avx2.h"

namespace solve {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

std::uint64_t Bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

double FromParts(bool negative, int exponent, std::uint64_t significand) {
  const std::uint64_t mantissa = significand & ((std::uint64_t{1} << 52) - 1);
  return std::ldexp(std::bit_cast<double>((std::uint64_t{1023} << 52) | mantissa), exponent) *
         (negative ? -1.0 : 1.0);
}

// Pairs (a, e) drawn from the families where a reciprocal division could go
// wrong. Each call gives the next pair of the round-robin.
class PairSource {
 public:
  explicit PairSource(std::uint64_t seed) : rng_(seed) {}

  void Next(double* a, double* e) {
    const std::uint64_t r = rng_();
    const bool sa = r & 1, se = r & 2;
    switch (family_++ % 6) {
      case 0:  // raw bit patterns: every exponent, subnormals, inf, NaN
        *a = std::bit_cast<double>(rng_());
        *e = std::bit_cast<double>(rng_());
        break;
      case 1:  // ordinary magnitudes
        *a = FromParts(sa, Exp(-60, 60), rng_());
        *e = FromParts(se, Exp(-60, 60), rng_());
        break;
      case 2: {  // significands near 2 with a just below e: q0 is hardest to keep faithful
        const std::uint64_t top = (std::uint64_t{1} << 52) - 1;
        *e = FromParts(se, Exp(-20, 20), top - (rng_() & 0xffffffff));
        *a = FromParts(sa, Exp(-20, 20), top - (rng_() & 0xfffffffff));
        break;
      }
      case 3: {  // near the guard's edges: |a| ~ 2^-960, |a/e| ~ 2^-1020 and 2^1021
        const int which = static_cast<int>(r >> 8) % 3;
        *e = FromParts(se, Exp(-70, 70), rng_());
        const int ea = which == 0   ? Exp(-963, -957)
                       : which == 1 ? Exp(-1023, -1017) + std::ilogb(*e)
                                    : Exp(1018, 1024) + std::ilogb(*e);
        *a = FromParts(sa, std::clamp(ea, -1070, 1023), rng_());
        break;
      }
      case 4: {  // divisors whose reciprocal is near the ends of the normal range
        *e = FromParts(se, Exp(1019, 1023), rng_());
        if (r & 4) *e = FromParts(se, Exp(-1074, -1020), rng_());
        *a = FromParts(sa, Exp(-1074, 1023), rng_());
        break;
      }
      default: {  // zeros, infinities, NaN, subnormals, exact quotients
        static const double special[] = {
            0.0, -0.0, kInf, -kInf, kNan,  4.9e-324, -2.2e-308,
            1.0, -1.0, 3.0,  0.1,   1e308, 1e-308,   0x1.fffffffffffffp+0};
        const std::size_t count = sizeof special / sizeof special[0];
        *a = special[rng_() % count];
        *e = r & 4 ? special[rng_() % count] : FromParts(se, Exp(-30, 30), rng_());
        if (r & 8) std::swap(*a, *e);
        break;
      }
    }
  }

 private:
  int Exp(int lo, int hi) {
    return lo + static_cast<int>(rng_() % static_cast<std::uint64_t>(hi - lo + 1));
  }

  std::mt19937_64 rng_;
  unsigned family_ = 0;
};

TEST(MarksteinTest, TenMillionPairsMatchHardwareDivision) {
  if (!HasAvx2Fma()) GTEST_SKIP() << "no AVX2/FMA";
  PairSource pairs(20261222);
  long mismatches = 0, viaReciprocal = 0;
  for (long i = 0; i < 10'000'000; ++i) {
    double a, e;
    pairs.Next(&a, &e);
    const MarksteinDivisor d = PrepareDivisor(e);
    const double mag = std::fabs(a);
    viaReciprocal += mag >= d.lo && mag < d.hi;
    if (Bits(MarksteinQuotient(a, d)) != Bits(a / e) && ++mismatches <= 5)
      ADD_FAILURE() << std::hexfloat << a << " / " << e << " gave " << MarksteinQuotient(a, d)
                    << ", division " << a / e;
  }
  EXPECT_EQ(mismatches, 0);
  // The guard must not simply send everything to the division.
  EXPECT_GT(viaReciprocal, 5'000'000);
}

TEST(MarksteinTest, VectorPathMatchesHardwareDivision) {
  if (!HasAvx2Fma()) GTEST_SKIP() << "no AVX2/FMA";
  PairSource pairs(7);
  std::vector<double> a(1003), q(a.size());
  for (int round = 0; round < 2000; ++round) {
    double e = 0.0;
    for (double& v : a) pairs.Next(&v, &e);
    // Mostly ordinary dividends so whole vectors pass the guard, with the
    // odd special one that must send its group to the division.
    const MarksteinDivisor d = PrepareDivisor(e);
    for (std::size_t i = 0; i < a.size(); ++i)
      if (i % 7 != 0) a[i] = FromParts(i & 1, static_cast<int>(i % 40) - 20, Bits(a[i]));
    MarksteinDivideAll(a.data(), a.size(), d, q.data());
    for (std::size_t i = 0; i < a.size(); ++i)
      ASSERT_EQ(Bits(q[i]), Bits(a[i] / e)) << std::hexfloat << a[i] << " / " << e;
  }
}

TEST(MarksteinTest, GuardBoundsKeepTheQuotientInRange) {
  const double divisors[] = {1.0, -3.0, 0x1.fffffffffffffp+0, 1e-300, 1e300, 0x1p-1021, 0x1p+1021};
  for (double e : divisors) {
    SCOPED_TRACE(e);
    const MarksteinDivisor d = PrepareDivisor(e);
    ASSERT_EQ(std::fpclassify(d.y), FP_NORMAL);
    EXPECT_GE(d.lo, 0x1p-960);
    EXPECT_GE(std::fabs(d.lo * d.y), 0x1p-1020);
    if (std::isfinite(d.hi)) {
      EXPECT_LT(std::fabs(std::nextafter(d.hi, 0.0) * d.y), 0x1p1021);
    }
  }
}

TEST(MarksteinTest, UnusableDivisorsAdmitNothing) {
  const double divisors[] = {0.0, -0.0, kInf, -kInf, kNan, 4.9e-324, 1e-310, 0x1p+1023};
  for (double e : divisors) {
    SCOPED_TRACE(e);
    const MarksteinDivisor d = PrepareDivisor(e);
    for (double a : {1.0, kInf, 0.0, 1e300}) {
      EXPECT_FALSE(std::fabs(a) >= d.lo && std::fabs(a) < d.hi);
    }
  }
}

// The four-lane form must give PrepareDivisor's bits for every exponent field
// of e, near the edges where y stops being normal or the bounds are clamped.
SOLVE_TARGET_AVX2 void PrepareFourLanes(const double* e, MarksteinDivisor* out) {
  const avx2::Divisors4 d = avx2::PrepareDivisors(_mm256_loadu_pd(e));
  alignas(32) double y[4], lo[4], hi[4];
  _mm256_store_pd(y, d.y);
  _mm256_store_pd(lo, d.lo);
  _mm256_store_pd(hi, d.hi);
  for (int i = 0; i < 4; ++i) out[i] = MarksteinDivisor{e[i], y[i], lo[i], hi[i]};
}

TEST(MarksteinTest, FourLaneDivisorsMatchPrepareDivisor) {
  if (!HasAvx2Fma()) GTEST_SKIP() << "no AVX2/FMA";
  std::vector<double> divisors = {0.0, -0.0, kInf, -kInf, kNan, 4.9e-324, 1e-310, -1e-310};
  std::mt19937_64 rng(17);
  for (std::uint64_t field = 0; field < 2048; ++field)
    for (std::uint64_t mantissa : {std::uint64_t{0}, std::uint64_t{1}, (std::uint64_t{1} << 52) - 1,
                                   rng() & ((std::uint64_t{1} << 52) - 1)})
      for (std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63})
        divisors.push_back(std::bit_cast<double>(sign | field << 52 | mantissa));
  while (divisors.size() % 4 != 0) divisors.push_back(1.0);
  for (std::size_t i = 0; i < divisors.size(); i += 4) {
    MarksteinDivisor got[4];
    PrepareFourLanes(divisors.data() + i, got);
    for (int k = 0; k < 4; ++k) {
      const MarksteinDivisor want = PrepareDivisor(divisors[i + k]);
      SCOPED_TRACE(testing::Message() << std::hexfloat << divisors[i + k]);
      EXPECT_EQ(Bits(got[k].y), Bits(want.y));
      EXPECT_EQ(Bits(got[k].lo), Bits(want.lo));
      EXPECT_EQ(Bits(got[k].hi), Bits(want.hi));
    }
  }
}

}  // namespace
}  // namespace solve
