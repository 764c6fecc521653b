/*
 * Builds the expected text serially with FormatSolutionValue and holds SolutionText to it byte for
 * byte, so a line lost, repeated or misplaced where two parts meet fails the comparison.
 */
#include "solve/core/numbers/solution_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "solve/core/numbers/number_format.h"

namespace solve {
namespace {

TEST(SolutionTextTest, SameLinesAsFormatSolutionValueAtAnyThreadCount) {
  std::vector<double> values = {0.8,
                                1.0 / 3,
                                123456,
                                1e14,
                                1e15,
                                1e-5,
                                1e20,
                                0.0,
                                -0.0,
                                1e100,
                                -1e-300,
                                4.9e-324,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                1.7976931348623157e308};
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 rng(3);
  // Raw bit patterns cover every exponent width; enough values to split.
  while (values.size() < 50000) values.push_back(std::bit_cast<double>(rng()));
  std::string want;
  for (double v : values) want += FormatSolutionValue(v) + "\r\n";
  // 50000 / 8192 is 6, so asking for 7 threads yields at most 6 parts; 1 takes the path that
  // returns its only part without joining.
  for (int threads : {1, 2, 7}) {
    EXPECT_EQ(SolutionText(values.data(), values.size(), threads), want) << threads;
  }
  // With no values the part count is raised from 0 to 1, and that part's range is empty.
  EXPECT_EQ(SolutionText(values.data(), 0, 3), "");
}

}  // namespace
}  // namespace solve
