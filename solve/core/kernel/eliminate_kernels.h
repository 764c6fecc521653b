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

// Upper bounds of |q| for the segment's 32-column chunks: quotient row t,
// chunk j (columns 32j .. 32j + 31 of the segment) at max[t * stride + j];
// +inf where a quotient is not finite.
struct QuotientBounds {
  const double* max;
  std::size_t stride;
};

// For each step s in order: seg[k] = seg[k] / e_s - q[s.quotientRow * qStride + k],
// k = 0 .. width - 1. With bounds, the reciprocal path checks most of its
// guard once per segment instead of at every step (see eliminate_kernels.cpp).
void ApplySteps(Path path, double* seg, std::size_t width, const double* q, std::size_t qStride,
                const PendingStep* steps, int count, const QuotientBounds* bounds = nullptr);

// The largest |v| of values[0 .. count), or +inf if one is not finite.
double MaxMagnitude(const double* values, std::size_t count);

// out[k] = row[k] / d.e, k = 0 .. width - 1.
void DivideRow(Path path, const double* row, std::size_t width, const MarksteinDivisor& d,
               double* out);

}  // namespace solve::kernel
