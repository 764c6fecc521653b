#include "solve/core/kernel/residual.h"

#include <algorithm>
#include <cstdio>

#include "solve/core/base/thread_team.h"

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

DenseVector Multiply(const DenseMatrix& a, const DenseVector& x, int threads) {
  const std::int32_t n = x.Length();
  if (n != a.Rows() || n != a.Cols() || n < 512) return Multiply(a, x);
  DenseVector y(n);
  const double* xs = x.Data();
  ThreadTeam team(std::min(ResolveThreadCount(threads), n / 256));
  team.Run([&](int member) {
    const std::int32_t first = static_cast<std::int32_t>(std::int64_t{n} * member / team.size());
    const std::int32_t last =
        static_cast<std::int32_t>(std::int64_t{n} * (member + 1) / team.size());
    // Four rows at once, each summed in its own column order: four chains
    // instead of one hide the add latency without changing any sum.
    std::int32_t i = first;
    for (; i + 4 <= last; i += 4) {
      const double* r0 = a.Data() + static_cast<std::size_t>(i) * n;
      const double *r1 = r0 + n, *r2 = r1 + n, *r3 = r2 + n;
      double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
      for (std::int32_t j = 0; j < n; ++j) {
        s0 = xs[j] * r0[j] + s0;
        s1 = xs[j] * r1[j] + s1;
        s2 = xs[j] * r2[j] + s2;
        s3 = xs[j] * r3[j] + s3;
      }
      y.Set(i, s0);
      y.Set(i + 1, s1);
      y.Set(i + 2, s2);
      y.Set(i + 3, s3);
    }
    for (; i < last; ++i) {
      double s = 0.0;
      for (std::int32_t j = 0; j < n; ++j) s = xs[j] * a.Get(i, j) + s;
      y.Set(i, s);
    }
  });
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
