#include "solve/core/residual.h"

#include <cstdio>

namespace solve {

DenseVector Multiply(const DenseMatrix& a, const DenseVector& x) {
  const std::int32_t n = x.Length();
  DenseVector y(n);
  // The order must match in both directions, or a non-square matrix could
  // be read or written past its rows.
  if (n != a.Rows() || n != a.Cols()) {
    std::fputs(kMultiplyDimensionError, stdout);
    return y;
  }
  for (std::int32_t i = 0; i < n; ++i) {
    double s = 0.0;
    for (std::int32_t j = 0; j < n; ++j) s = x.Get(j) * a.Get(i, j) + s;
    y.Set(i, s);
  }
  return y;
}

DenseVector Subtract(const DenseVector& u, const DenseVector& v) {
  DenseVector w(u.Length());
  for (std::int32_t i = 0; i < u.Length(); ++i) w.Set(i, u.Get(i) - v.Get(i));
  return w;
}

double SquaredNorm(const DenseVector& v) {
  double s = 0.0;
  for (std::int32_t i = 0; i < v.Length(); ++i) s = s + v.Get(i) * v.Get(i);
  return s;
}

}  // namespace solve
