// The same elimination in exact rational arithmetic (GMP's mpq_class): each
// entry is taken as the decimal it is shown as at full precision, the pivot
// rows are those the floating-point solver chose, and the result is the
// exact solution, or "singular" exactly when the exact matrix is.
//
//   FloatSteps f = ComputeSteps(system);
//   std::optional<ExactSteps> e = ComputeExactSteps(system, f);
//   e->x[0].get_str();                       // "7/3"
//   CompareUnknown(f.x[0], e->x[0]).digits;  // significant digits that agree
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "workbench/engine/elimination_steps.h"

namespace velna {

// Exact fractions are offered up to this many unknowns.
inline constexpr int kExactStepsLimit = 30;

using ExactSteps = StepsOf<mpq_class>;

// Works out the exact steps. A pivot row of `floating` is kept wherever it
// holds a non-zero exact value; otherwise (the floating-point solve stopped
// before that column, or its pivot is exactly 0) the largest exact magnitude
// is taken, the uppermost of equal ones. Nothing when cancelled through
// `progress`; refuses nothing, but is meant for n <= kExactStepsLimit.
std::optional<ExactSteps> ComputeExactSteps(const SystemCopy& system, const FloatSteps& floating,
                                            StepsProgress* progress = nullptr);

// The decimal `text` ("-12.5", "1e+100", "3.3333333333333335e-05") as a
// fraction; 0 for a text that is not a plain decimal.
mpq_class DecimalFraction(std::string_view text);

// The entry as exact mode takes it: its shortest round-trip decimal.
mpq_class ExactEntry(double value);

// `q` to `significant` digits, rounded to nearest: "2.3333333333333333",
// "-0.5", "1.2345e+40".
std::string DecimalDigits(const mpq_class& q, int significant = 17);

// How a floating-point unknown stands against the exact one.
struct UnknownComparison {
  bool equal = false;        // the double is exactly the fraction
  bool nearest = false;      // the double is the one nearest to the fraction
  double nearestDouble = 0;  // the double nearest to the fraction (inf beyond the range)
  std::int64_t ulps = -1;    // units in the last place from nearestDouble; -1 across signs
  int digits = 0;            // significant decimal digits that agree (0..17)
};
UnknownComparison CompareUnknown(double floating, const mpq_class& exact);

}  // namespace velna
