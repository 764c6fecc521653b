#include "solve/core/kernel/eliminate_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace solve::kernel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// What a segment and its steps hold, chosen to send the reciprocal passes
// down each of their paths.
enum class Data {
  kDense,        // |x|, |q| around 1: the bound is checked once per segment
  kLarge,        // |x| near 2^1000: the bound is followed step by step
  kGrowing,      // small divisors: the bound passes the guard part way
  kZeros,        // zeros and subnormals, and steps that cancel to zero
  kNonFinite,    // NaN and inf in x and in the quotients
  kOddDivisors,  // divisors the method cannot use, or with a raised lo
};

struct Case {
  std::size_t width;
  std::size_t offset;  // column of the segment in its first 32-column chunk
  Data data;
};

struct Segment {
  std::vector<double> seg;
  std::vector<double> q;  // count rows of offset + width columns
  std::vector<PendingStep> steps;
  std::vector<double> quotientMax, columnMax;
  std::size_t qStride, chunks;
};

Segment Make(const Case& c, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const int count = 64;
  Segment s;
  s.qStride = c.offset + c.width;
  s.chunks = (s.qStride + 31) / 32;
  s.seg.resize(c.width);
  s.q.resize(count * s.qStride);
  for (double& v : s.seg) v = unit(rng);
  for (double& v : s.q) v = unit(rng);
  std::vector<double> e(count);
  for (double& v : e) v = (rng() % 2 ? 1.0 : -1.0) * (0.3 + 2.7 * std::fabs(unit(rng)));
  switch (c.data) {
    case Data::kDense:
      break;
    case Data::kLarge:
      for (double& v : s.seg) v = std::ldexp(v, 1000);
      break;
    case Data::kGrowing:
      for (double& v : s.seg) v = std::ldexp(v, 700);
      for (int t = 0; t < count; ++t) e[t] = std::ldexp(e[t], -40);
      break;
    case Data::kZeros:
      for (std::size_t k = 0; k < c.width; k += 7) s.seg[k] = rng() % 2 ? 0.0 : -0.0;
      s.seg[c.width - 1] = 3e-320;
      break;
    case Data::kNonFinite:
      s.seg[rng() % c.width] = kNan;
      s.seg[rng() % c.width] = -kInf;
      s.q[(5 * s.qStride + c.offset) + rng() % c.width] = kInf;
      break;
    case Data::kOddDivisors:
      e[3] = 0x1p100;  // lo rises above 2^-960
      e[9] = 3e-310;   // subnormal: no reciprocal
      e[17] = kInf;
      e[30] = -0x1p-1000;
      break;
  }
  // Leave some quotient rows out, as a skipped step does.
  for (int t = 0; t < count; ++t)
    if (t % 11 != 10) s.steps.push_back(PendingStep{PrepareDivisor(e[t]), t});
  if (c.data == Data::kZeros) {
    // Make some steps cancel exactly: q = RN(x / e) gives x / e - q = 0.
    std::vector<double> x = s.seg;
    for (const PendingStep& st : s.steps) {
      double* qs = s.q.data() + st.quotientRow * s.qStride + c.offset;
      if (st.quotientRow % 5 == 2)
        for (std::size_t k = st.quotientRow % 3; k < c.width; k += 3) qs[k] = x[k] / st.divisor.e;
      for (std::size_t k = 0; k < c.width; ++k) x[k] = x[k] / st.divisor.e - qs[k];
    }
  }
  s.quotientMax.assign(count * s.chunks, 0.0);
  s.columnMax.assign(s.chunks, 0.0);
  for (int t = 0; t < count; ++t)
    for (std::size_t j = 0; j < s.chunks; ++j) {
      const std::size_t from = 32 * j, to = std::min(s.qStride, from + 32);
      const double top = MaxMagnitude(s.q.data() + t * s.qStride + from, to - from);
      s.quotientMax[t * s.chunks + j] = top;
      s.columnMax[j] = std::max(s.columnMax[j], top);
    }
  return s;
}

std::string FirstDifference(const std::vector<double>& got, const std::vector<double>& want) {
  for (std::size_t k = 0; k < got.size(); ++k)
    if (std::memcmp(&got[k], &want[k], sizeof(double)) != 0)
      return "column " + std::to_string(k) + ": " + std::to_string(got[k]) + " vs " +
             std::to_string(want[k]);
  return "";
}

// Every vector pass, with the bounds checked once, step by step or not at
// all, against plain division.
TEST(ApplyStepsTest, EveryPassGivesTheBitsOfPlainDivision) {
  if (!HasAvx2Fma()) GTEST_SKIP() << "no AVX2/FMA";
  const std::size_t widths[] = {32, 48, 64, 80, 96, 112, 240, 250};
  const Data kinds[] = {Data::kDense, Data::kLarge,     Data::kGrowing,
                        Data::kZeros, Data::kNonFinite, Data::kOddDivisors};
  std::uint64_t seed = 1;
  for (std::size_t width : widths)
    for (std::size_t offset : {0, 16})
      for (Data data : kinds) {
        const Case c{width, offset, data};
        const Segment s = Make(c, seed++);
        const int count = static_cast<int>(s.steps.size());
        const double* q = s.q.data() + offset;
        std::vector<double> want = s.seg;
        ApplySteps(Path::kPortable, want.data(), width, q, s.qStride, s.steps.data(), count);
        const StepGrowth growth = SummarizeSteps(s.steps.data(), count);
        const QuotientBounds perStep{s.quotientMax.data(), s.chunks, offset};
        const QuotientBounds once{s.quotientMax.data(), s.chunks, offset, s.columnMax.data()};
        const struct {
          const char* name;
          Path path;
          const QuotientBounds* bounds;
          const StepGrowth* growth;
        } ways[] = {
            {"division", Path::kAvx2Divide, nullptr, nullptr},
            {"reciprocal, no bounds", Path::kAvx2Reciprocal, nullptr, nullptr},
            {"reciprocal, bound per step", Path::kAvx2Reciprocal, &perStep, nullptr},
            {"reciprocal, bound checked once", Path::kAvx2Reciprocal, &once, &growth},
        };
        for (const auto& way : ways) {
          SCOPED_TRACE("width=" + std::to_string(width) + " offset=" + std::to_string(offset) +
                       " data=" + std::to_string(static_cast<int>(data)) + " " + way.name);
          std::vector<double> got = s.seg;
          ApplySteps(way.path, got.data(), width, q, s.qStride, s.steps.data(), count, way.bounds,
                     way.growth);
          EXPECT_EQ(FirstDifference(got, want), "");
        }
      }
}

// The growth a row's steps allow: one plus E + 1 (when not negative) per
// step, and the least of the guards' upper limits.
TEST(ApplyStepsTest, SummarizeStepsAddsEachStepsGrowth) {
  const struct {
    std::vector<double> divisors;
    std::int64_t growth, limit;
  } cases[] = {
      {{}, 0, 1023},           {{1.0}, 2, 1019},  // y = 1: E = 0, 1 + (E + 1); hi = 2^1020
      {{0.75, -3.0}, 3, 1019},                    // y = 1.33: 2; y = -0.33: E = -2, so 1
      {{0x1p-40}, 42, 979},                       // y = 2^40: 1 + 41; hi = 2^980
      {{0x1p200}, 1, 1023},                       // y = 2^-200: hi is infinite
  };
  for (const auto& c : cases) {
    std::vector<PendingStep> steps;
    for (double e : c.divisors) steps.push_back(PendingStep{PrepareDivisor(e), 0});
    const StepGrowth g = SummarizeSteps(steps.data(), static_cast<int>(steps.size()));
    EXPECT_EQ(g.growth, c.growth) << c.divisors.size();
    EXPECT_EQ(g.limit, c.limit) << c.divisors.size();
  }
}

}  // namespace
}  // namespace solve::kernel
