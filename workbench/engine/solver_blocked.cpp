// Blocked forward elimination, bit-identical to EliminateReference.
//
// Every entry of A and B receives the same operations, with the same
// operands, in the same order as in the plain loop nest: entry (i, j) goes
// through x <- x - q(i, k) * A(k, j) for k = 1, 2, ... and nothing else. The
// blocking only changes when each of those updates happens:
//  - the quotient A(i, k) / A(k, k) is formed once per row (same operands,
//    so the same bits as forming it per element);
//  - a block of kBlock steps is first run on its own columns (the panel),
//    which is all the pivot searches need; the quotients are kept in q;
//  - the block's row exchanges are applied to whole rows at once. An
//    exchange moves a row's pending updates with it, so the kept quotients
//    of the two rows are exchanged too (columns left of k stay put);
//  - the columns right of the panel then receive the block's updates tile by
//    tile, each tile held in registers across all steps of the block.
//
// Faults. A zero pivot stops at once. Otherwise the per-operation
// test is replaced by one scan at the end, which is exact for a system that
// starts finite: x - q * y is not finite whenever x, q or y is not (inf - inf
// and inf * 0 give NaN), a zero pivot or an overflow makes q or the product
// non-finite, and exchanges only move values. So the first non-finite
// intermediate leaves a non-finite entry in A or B that no later operation
// turns finite again, and the scan finds it. (EvaluateMatrix sends a system
// that does not start finite to the reference instead.)
#include <cmath>
#include <utility>
#include <vector>

#include "workbench/engine/solver_kernels.h"

namespace velna::detail {

namespace {

constexpr int kBlock = 32;     // elimination steps applied together
constexpr int kTileCols = 64;  // a 32 x 64 tile of pivot rows stays in L1
constexpr int kRows = 4;       // register tile: kRows x 8 entries
typedef double V4 __attribute__((vector_size(32)));
// The same vector at any double's address (rows are not 32-byte aligned).
typedef double V4u __attribute__((vector_size(32), aligned(8), may_alias));
#define LOAD(p) (*reinterpret_cast<const V4u*>(p))
#define STORE(p, v) (*reinterpret_cast<V4u*>(p) = (v))

// Rows [i0, n) x columns [j0, n) receive the updates of steps k0 .. k0+w-1:
// entry (i, j) <- ((x - q(i,k0) A(k0,j)) - q(i,k0+1) A(k0+1,j)) - ...
// q(i, k0 + s) is q[i * kBlock + s]. Built for AVX2 where present; the
// other clone runs the same operations with SSE2.
__attribute__((target_clones("avx2", "default"))) void UpdateTrailing(double* a, std::size_t ld,
                                                                      const double* q, int w,
                                                                      int k0, int i0, int j0,
                                                                      int n) {
  const double* u = a + k0 * ld;  // the block's pivot rows, already final
  for (int jt = j0; jt < n; jt += kTileCols) {
    const int jEnd = jt + kTileCols < n ? jt + kTileCols : n;
    int i = i0;
    for (; i + kRows <= n; i += kRows) {
      double* r0 = a + i * ld;
      double* r1 = r0 + ld;
      double* r2 = r1 + ld;
      double* r3 = r2 + ld;
      const double* q0 = q + i * kBlock;
      int j = jt;
      for (; j + 8 <= jEnd; j += 8) {
        V4 c00 = LOAD(r0 + j), c01 = LOAD(r0 + j + 4);
        V4 c10 = LOAD(r1 + j), c11 = LOAD(r1 + j + 4);
        V4 c20 = LOAD(r2 + j), c21 = LOAD(r2 + j + 4);
        V4 c30 = LOAD(r3 + j), c31 = LOAD(r3 + j + 4);
        for (int s = 0; s < w; ++s) {
          const V4 u0 = LOAD(u + s * ld + j), u1 = LOAD(u + s * ld + j + 4);
          const double e0 = q0[s], e1 = q0[kBlock + s];
          const double e2 = q0[2 * kBlock + s], e3 = q0[3 * kBlock + s];
          const V4 m0 = {e0, e0, e0, e0}, m1 = {e1, e1, e1, e1};
          const V4 m2 = {e2, e2, e2, e2}, m3 = {e3, e3, e3, e3};
          c00 = c00 - m0 * u0;
          c01 = c01 - m0 * u1;
          c10 = c10 - m1 * u0;
          c11 = c11 - m1 * u1;
          c20 = c20 - m2 * u0;
          c21 = c21 - m2 * u1;
          c30 = c30 - m3 * u0;
          c31 = c31 - m3 * u1;
        }
        STORE(r0 + j, c00), STORE(r0 + j + 4, c01);
        STORE(r1 + j, c10), STORE(r1 + j + 4, c11);
        STORE(r2 + j, c20), STORE(r2 + j + 4, c21);
        STORE(r3 + j, c30), STORE(r3 + j + 4, c31);
      }
      for (; j < jEnd; ++j) {
        for (int r = 0; r < kRows; ++r) {
          double c = r0[r * ld + j];
          for (int s = 0; s < w; ++s) c = c - q0[r * kBlock + s] * u[s * ld + j];
          r0[r * ld + j] = c;
        }
      }
    }
    for (; i < n; ++i) {
      double* row = a + i * ld;
      const double* qi = q + i * kBlock;
      for (int j = jt; j < jEnd; ++j) {
        double c = row[j];
        for (int s = 0; s < w; ++s) c = c - qi[s] * u[s * ld + j];
        row[j] = c;
      }
    }
  }
}

#undef LOAD
#undef STORE

}  // namespace

bool EliminateBlocked(double* a, std::size_t ld, double* b, int n) {
  std::vector<double> q(static_cast<std::size_t>(n) * kBlock);
  for (int k0 = 0; k0 < n - 1; k0 += kBlock) {
    const int k1 = k0 + kBlock < n - 1 ? k0 + kBlock : n - 1;  // steps k0 .. k1-1

    // Panel: pivot search, exchange and the updates of columns up to k1-1.
    for (int k = k0; k < k1; ++k) {
      double* rk = a + k * ld;
      int p = k;
      double max = std::fabs(rk[k]);
      for (int i = k + 1; i < n; ++i) {
        const double v = std::fabs(a[i * ld + k]);
        if (v > max) {
          max = v;
          p = i;
        }
      }
      if (p != k) {
        double* rp = a + p * ld;
        for (int j = k; j < n; ++j) std::swap(rp[j], rk[j]);
        std::swap(b[p], b[k]);
        for (int s = 0; s < k - k0; ++s) std::swap(q[p * kBlock + s], q[k * kBlock + s]);
      }
      const double pivot = rk[k];
      if (pivot == 0) return false;  // the step's first quotient divides by 0
      for (int i = k + 1; i < n; ++i) {
        double* ri = a + i * ld;
        const double qi = ri[k] / pivot;
        q[i * kBlock + (k - k0)] = qi;
        for (int j = k + 1; j < k1; ++j) ri[j] = ri[j] - qi * rk[j];
      }
    }

    // The block's own pivot rows right of the panel, and their B entries:
    // row i takes the updates of the steps before it, in order.
    for (int k = k0; k < k1; ++k) {
      const double* __restrict uk = a + k * ld;
      for (int i = k + 1; i < k1; ++i) {
        double* __restrict ri = a + i * ld;
        const double qi = q[i * kBlock + (k - k0)];
        for (int j = k1; j < n; ++j) ri[j] = ri[j] - qi * uk[j];
        b[i] = b[i] - qi * b[k];
      }
    }

    // Every row below the block.
    UpdateTrailing(a, ld, q.data(), k1 - k0, k0, k1, k1, n);
    for (int i = k1; i < n; ++i) {
      const double* qi = q.data() + i * kBlock;
      double v = b[i];
      for (int s = 0; s < k1 - k0; ++s) v = v - qi[s] * b[k0 + s];
      b[i] = v;
    }
  }
  return AllFinite(a, ld, b, n);
}

}  // namespace velna::detail
