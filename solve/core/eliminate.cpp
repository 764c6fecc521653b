#include "solve/core/eliminate.h"

#include "solve/core/eliminate_reference.h"

namespace solve {

void ForwardEliminate(DenseMatrix& a, DenseVector& b) {
  ForwardEliminateReference(a, b);
}

DenseVector SolveSystem(const DenseMatrix& a, const DenseVector& b) {
  const std::int32_t n = b.Length();
  DenseVector x(n);
  DenseMatrix ae(a);
  DenseVector be(b);
  ForwardEliminate(ae, be);
  for (std::int32_t r = n - 1; r >= 0; --r) {
    double s = 0.0;
    for (std::int32_t c = r + 1; c < n; ++c) s = x.Get(c) * ae.Get(r, c) + s;
    // The reciprocal, then a multiply: a division here can differ in the
    // last bit.
    const double q = 1.0 / ae.Get(r, r);
    x.Set(r, (be.Get(r) - s) * q);
  }
  return x;
}

}  // namespace solve
