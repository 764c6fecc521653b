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
#include <immintrin.h>

#include <cmath>
#include <utility>
#include <vector>

#include "workbench/engine/solver_kernels.h"

// Functions built for AVX2; they run only after the run-time check below.
#define VELNA_TARGET_AVX2 __attribute__((target("avx2")))

namespace velna::detail {

namespace {

constexpr int kBlock = 32;     // elimination steps applied together
constexpr int kTileCols = 64;  // a 32 x 64 tile of pivot rows stays in L1
constexpr int kRows = 4;       // register tile: kRows x 8 entries

// One register tile: rows r0 .. r0 + 3 (ld apart), columns j .. j + 7, take
// the updates c <- c - q(r, s) * u(s, j) for s = 0 .. w-1, in that order. The
// multiply and the subtract stay two roundings (no FMA), as in the plain loop.
// q(r, s) is q0[r * kBlock + s]; rows are not 32-byte aligned, hence loadu.
VELNA_TARGET_AVX2 void Tile4x8Avx2(double* r0, std::size_t ld, const double* q0, const double* u,
                                   int w, int j) {
  double* r[kRows] = {r0, r0 + ld, r0 + 2 * ld, r0 + 3 * ld};
  __m256d c[kRows][2];
  for (int k = 0; k < kRows; ++k) {
    c[k][0] = _mm256_loadu_pd(r[k] + j);
    c[k][1] = _mm256_loadu_pd(r[k] + j + 4);
  }
  for (int s = 0; s < w; ++s) {
    const __m256d u0 = _mm256_loadu_pd(u + s * ld + j), u1 = _mm256_loadu_pd(u + s * ld + j + 4);
    for (int k = 0; k < kRows; ++k) {
      const __m256d m = _mm256_set1_pd(q0[k * kBlock + s]);
      c[k][0] = _mm256_sub_pd(c[k][0], _mm256_mul_pd(m, u0));
      c[k][1] = _mm256_sub_pd(c[k][1], _mm256_mul_pd(m, u1));
    }
  }
  for (int k = 0; k < kRows; ++k) {
    _mm256_storeu_pd(r[k] + j, c[k][0]);
    _mm256_storeu_pd(r[k] + j + 4, c[k][1]);
  }
}

// The same tile with SSE2, which every x86-64 processor has.
void Tile4x8Sse2(double* r0, std::size_t ld, const double* q0, const double* u, int w, int j) {
  double* r[kRows] = {r0, r0 + ld, r0 + 2 * ld, r0 + 3 * ld};
  __m128d c[kRows][4];
  for (int k = 0; k < kRows; ++k) {
    for (int h = 0; h < 4; ++h) c[k][h] = _mm_loadu_pd(r[k] + j + 2 * h);
  }
  for (int s = 0; s < w; ++s) {
    __m128d v[4];
    for (int h = 0; h < 4; ++h) v[h] = _mm_loadu_pd(u + s * ld + j + 2 * h);
    for (int k = 0; k < kRows; ++k) {
      const __m128d m = _mm_set1_pd(q0[k * kBlock + s]);
      for (int h = 0; h < 4; ++h) c[k][h] = _mm_sub_pd(c[k][h], _mm_mul_pd(m, v[h]));
    }
  }
  for (int k = 0; k < kRows; ++k) {
    for (int h = 0; h < 4; ++h) _mm_storeu_pd(r[k] + j + 2 * h, c[k][h]);
  }
}

using TileFn = void (*)(double*, std::size_t, const double*, const double*, int, int);

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Rows [i0, n) x columns [j0, n) receive the updates of steps k0 .. k0+w-1:
// entry (i, j) <- ((x - q(i,k0) A(k0,j)) - q(i,k0+1) A(k0+1,j)) - ...
// q(i, k0 + s) is q[i * kBlock + s]. Full 4 x 8 tiles go to `tile`; the
// edges run the same operations one entry at a time.
template <TileFn tile>
void UpdateTrailingWith(double* a, std::size_t ld, const double* q, int w, int k0, int i0, int j0,
                        int n) {
  const double* u = a + k0 * ld;  // the block's pivot rows, already final
  for (int jt = j0; jt < n; jt += kTileCols) {
    const int jEnd = jt + kTileCols < n ? jt + kTileCols : n;
    int i = i0;
    for (; i + kRows <= n; i += kRows) {
      double* r0 = a + i * ld;
      const double* q0 = q + i * kBlock;
      int j = jt;
      for (; j + 8 <= jEnd; j += 8) tile(r0, ld, q0, u, w, j);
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

void UpdateTrailing(double* a, std::size_t ld, const double* q, int w, int k0, int i0, int j0,
                    int n, VectorPath path) {
  if (path == VectorPath::kBest && HasAvx2()) {
    UpdateTrailingWith<Tile4x8Avx2>(a, ld, q, w, k0, i0, j0, n);
  } else {
    UpdateTrailingWith<Tile4x8Sse2>(a, ld, q, w, k0, i0, j0, n);
  }
}

}  // namespace

bool EliminateBlocked(double* a, std::size_t ld, double* b, int n, int* pivots) {
  return EliminateBlockedWith(a, ld, b, n, VectorPath::kBest, pivots);
}

bool EliminateBlockedWith(double* a, std::size_t ld, double* b, int n, VectorPath path,
                          int* pivots) {
  if (pivots != nullptr)
    for (int k = 0; k < n; ++k) pivots[k] = k;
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
        if (pivots != nullptr) pivots[k] = p;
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
    UpdateTrailing(a, ld, q.data(), k1 - k0, k0, k1, k1, n, path);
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
