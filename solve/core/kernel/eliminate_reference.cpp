#include "solve/core/kernel/eliminate_reference.h"

#include <cmath>

namespace solve {
namespace {

bool ZeroOrNan(double v) {
  return v == 0.0 || std::isnan(v);
}

}  // namespace

void ForwardEliminateReference(DenseMatrix& a, DenseVector& b, LeftOfDiagonal left,
                               std::int32_t* exchanges) {
  const std::int32_t n = a.Rows();
  if (exchanges != nullptr)
    for (std::int32_t i = 0; i < n; ++i) exchanges[i] = i;
  if (n <= 1) return;
  for (std::int32_t i = 0; i <= n - 2; ++i) {
    if (ZeroOrNan(a.Get(i, i))) {
      // Take the first usable row below. When there is none, every entry
      // below is zero or NaN, so the loop further down skips them all and
      // the column stays as it is; back substitution then yields inf/NaN.
      for (std::int32_t j = i + 1; j < n; ++j) {
        if (!ZeroOrNan(a.Get(j, i))) {
          for (std::int32_t k = 0; k < n; ++k) {
            const double t = a.Get(i, k);
            a.Set(i, k, a.Get(j, k));
            a.Set(j, k, t);
          }
          const double t = b.Get(i);
          b.Set(i, b.Get(j));
          b.Set(j, t);
          if (exchanges != nullptr) exchanges[i] = j;
          break;
        }
      }
    }
    const double d = a.Get(i, i);
    const std::int32_t first = left == LeftOfDiagonal::kFactors ? i + 1 : 0;
    for (std::int32_t j = i + 1; j < n; ++j) {
      // e is read once: overwriting a(j, i) at k == i must not change the
      // divisor of the later columns.
      const double e = a.Get(j, i);
      if (ZeroOrNan(e)) continue;
      b.Set(j, b.Get(j) / e - b.Get(i) / d);
      for (std::int32_t k = first; k < n; ++k) {
        a.Set(j, k, a.Get(j, k) / e - a.Get(i, k) / d);
      }
    }
  }
}

}  // namespace solve
