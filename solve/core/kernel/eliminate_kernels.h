// The inner loops of the fast elimination: pending pivot steps applied to a
// segment of one row, and a row divided by its pivot. Internal to solve_core;
// eliminate_fast.cpp drives them.
//
// Every element goes through exactly the operations of the plain algorithm,
// in the same order: for each step, x <- x / e - q where q = (pivot row) / d
// was rounded once for the step. Only the way the quotient x / e is obtained
// differs (vector division, or the reciprocal method inside its guard), and
// each way gives the correctly rounded quotient.
#pragma once

#include <cstddef>
#include <cstdint>

#include "solve/core/kernel/reciprocal_division.h"

namespace solve::kernel {

enum class Path {
  kPortable,        // plain C++ division
  kAvx2Divide,      // AVX2 vdivpd
  kAvx2Reciprocal,  // AVX2 with the guarded reciprocal method
};

// One pivot step that a row still owes: its divisor e (with reciprocal and
// guard) and which quotient row of the block it subtracts.
struct PendingStep {
  MarksteinDivisor divisor;
  int quotientRow;
};

// Upper bounds of |q| for 32-column chunks: quotient row t, chunk j at
// max[t * stride + j], +inf where a quotient is not finite. The segment
// starts at column `offset` (0 or 16) of chunk 0. columnMax[j], when given,
// bounds chunk j over every quotient row the steps may name.
struct QuotientBounds {
  const double* max;
  std::size_t stride;
  std::size_t offset = 0;
  const double* columnMax = nullptr;
};

// What a row's steps can do to a bound |x| <= 2^b: over all of them b grows
// by at most `growth` (beyond the quotients' own bound), and every step's
// guard admits |x| <= 2^limit. Computed once per row and block, it lets the
// kernel check the guard's upper half once per segment.
struct StepGrowth {
  std::int64_t growth;
  std::int64_t limit;
};

StepGrowth SummarizeSteps(const PendingStep* steps, int count);

// For each step s in order: seg[k] = seg[k] / e_s - q[s.quotientRow * qStride + k],
// k = 0 .. width - 1. With bounds, the reciprocal path checks most of its
// guard once per segment instead of at every step (see eliminate_kernels.cpp).
void ApplySteps(Path path, double* seg, std::size_t width, const double* q, std::size_t qStride,
                const PendingStep* steps, int count, const QuotientBounds* bounds = nullptr,
                const StepGrowth* growth = nullptr);

// The largest |v| of values[0 .. count), or +inf if one is not finite.
double MaxMagnitude(const double* values, std::size_t count);

// out[k] = row[k] / d.e, k = 0 .. width - 1.
void DivideRow(Path path, const double* row, std::size_t width, const MarksteinDivisor& d,
               double* out);

}  // namespace solve::kernel
