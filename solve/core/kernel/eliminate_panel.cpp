#include <immintrin.h>

#include <algorithm>
#include <limits>
#include <numeric>

#include "solve/core/kernel/eliminate_panel.h"
#include "solve/core/kernel/reciprocal_division_avx2.h"

namespace solve::block {

// Moves the rows of positions [i0, n) into the order of perm, with their b
// entries and pending steps. Exchanges are rare, so one thread does it.
void ApplyPermutation(Shared& sh, const std::vector<std::size_t>& perm, std::size_t i0) {
  const std::size_t n = sh.n;
  std::vector<double> rows((n - i0) * n), bs(n - i0);
  std::vector<PendingStep> pend((n - i0) * kSteps);
  std::vector<int> counts(n - i0);
  for (std::size_t p = i0; p < n; ++p) {
    const std::size_t r = perm[p], o = p - i0;
    std::copy_n(sh.Row(r), n, rows.data() + o * n);
    bs[o] = sh.b[r];
    std::copy_n(sh.pending.data() + r * kSteps, sh.pendingCount[r], pend.data() + o * kSteps);
    counts[o] = sh.pendingCount[r];
  }
  std::copy(rows.begin(), rows.end(), sh.Row(i0));
  std::copy(bs.begin(), bs.end(), sh.b + i0);
  for (std::size_t o = 0; o < n - i0; ++o)
    std::copy_n(pend.data() + o * kSteps, counts[o], sh.pending.data() + (i0 + o) * kSteps);
  std::copy(counts.begin(), counts.end(),
            sh.pendingCount.begin() + static_cast<std::ptrdiff_t>(i0));
}

// Every member keeps its own copy of the row order, updated identically, so
// one barrier per step suffices.
bool EliminatePanel(Shared& sh, ThreadTeam& team, int member, std::size_t i0, std::size_t i1,
                    std::vector<std::size_t>& perm, std::vector<double>& panelQ) {
  const std::size_t n = sh.n;
  const int members = team.size();
  std::iota(perm.begin() + static_cast<std::ptrdiff_t>(i0), perm.end(), i0);
  bool exchanged = false;
  for (std::size_t s = i0; s < i1; ++s) {
    if (ZeroOrNan(sh.Row(perm[s])[s])) {
      for (std::size_t j = s + 1; j < n; ++j) {
        if (!ZeroOrNan(sh.Row(perm[j])[s])) {
          std::swap(perm[s], perm[j]);
          exchanged = true;
          if (member == 0 && sh.exchanges != nullptr)
            sh.exchanges[s] = static_cast<std::int32_t>(j);
          break;
        }
      }
      team.Sync();  // everyone has searched before column s is written
    }
    const std::size_t pivot = perm[s];
    const double d = sh.Row(pivot)[s];
    const std::size_t lo = sh.whole ? i0 : s + 1;
    kernel::DivideRow(sh.path, sh.Row(pivot) + lo, i1 - lo, PrepareDivisor(d), panelQ.data());
    const double qb = sh.b[pivot] / d;
    if (s == i0 && member == 0) sh.pendingCount[pivot] = 0;
    const std::size_t rows = n - s - 1;
    const std::size_t first = s + 1 + rows * static_cast<std::size_t>(member) / members;
    const std::size_t last = s + 1 + rows * static_cast<std::size_t>(member + 1) / members;
    for (std::size_t j = first; j < last; ++j) {
      const std::size_t r = perm[j];
      if (s == i0) sh.pendingCount[r] = 0;
      const double e = sh.Row(r)[s];
      if (ZeroOrNan(e)) continue;
      PendingStep& step = sh.pending[r * kSteps + static_cast<std::size_t>(sh.pendingCount[r]++)];
      step = PendingStep{PrepareDivisor(e), static_cast<int>(s - i0)};
      sh.b[r] = sh.b[r] / e - qb;
      PendingStep now{step.divisor, 0};
      kernel::ApplySteps(sh.path, sh.Row(r) + lo, i1 - lo, panelQ.data(), 0, &now, 1);
    }
    team.Sync();
  }
  return exchanged;
}

namespace {

// out[j * outStride + i] = in[i * inStride + j] for a 4 x 4 block.
SOLVE_TARGET_AVX2 inline void Transpose4(const double* in, std::size_t inStride, double* out,
                                         std::size_t outStride) {
  const __m256d r0 = _mm256_loadu_pd(in), r1 = _mm256_loadu_pd(in + inStride);
  const __m256d r2 = _mm256_loadu_pd(in + 2 * inStride), r3 = _mm256_loadu_pd(in + 3 * inStride);
  const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
  const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
  _mm256_storeu_pd(out, _mm256_permute2f128_pd(t0, t2, 0x20));
  _mm256_storeu_pd(out + outStride, _mm256_permute2f128_pd(t1, t3, 0x20));
  _mm256_storeu_pd(out + 2 * outStride, _mm256_permute2f128_pd(t0, t2, 0x31));
  _mm256_storeu_pd(out + 3 * outStride, _mm256_permute2f128_pd(t1, t3, 0x31));
}

// out[4 j + i] = lane j of vector i: four lanes' (e, y, lo, hi) side by side.
SOLVE_TARGET_AVX2 inline void Transpose4Registers(__m256d v0, __m256d v1, __m256d v2, __m256d v3,
                                                  double* out) {
  const __m256d t0 = _mm256_unpacklo_pd(v0, v1), t1 = _mm256_unpackhi_pd(v0, v1);
  const __m256d t2 = _mm256_unpacklo_pd(v2, v3), t3 = _mm256_unpackhi_pd(v2, v3);
  _mm256_store_pd(out, _mm256_permute2f128_pd(t0, t2, 0x20));
  _mm256_store_pd(out + 4, _mm256_permute2f128_pd(t1, t3, 0x20));
  _mm256_store_pd(out + 8, _mm256_permute2f128_pd(t0, t2, 0x31));
  _mm256_store_pd(out + 12, _mm256_permute2f128_pd(t1, t3, 0x31));
}

// Up to eight rows of a panel transposed, a column in two vectors, so that one
// step of all the rows is one pass over the columns: the rows' chains (each
// step's divisor is the entry the step before wrote) run side by side in the
// lanes. A lane whose divisor is zero or NaN (a skipped row, or no row) keeps
// its values through a blend; the others get x / e - q exactly as the
// row-wise kernel gives it, x / e from vdivpd or, inside the guard, the
// reciprocal.
struct PanelLanes {
  static constexpr std::size_t L = kOwnRows;
  alignas(32) double tile[kSteps * L];
  alignas(32) double bs[L];
  int count[L] = {};
  PendingStep* pending[L] = {};  // each row's step list

  // rows x B values from row[0] on, rows `stride` apart, and their b.
  SOLVE_TARGET_AVX2 void Load(const double* row, std::size_t stride, std::size_t rows,
                              std::size_t B, const double* b) {
    if (rows == L && B % 4 == 0) {
      for (std::size_t h = 0; h < L; h += 4)
        for (std::size_t k = 0; k < B; k += 4)
          Transpose4(row + h * stride + k, stride, tile + k * L + h, L);
    } else {
      for (std::size_t j = 0; j < L; ++j)
        for (std::size_t k = 0; k < B; ++k) tile[k * L + j] = j < rows ? row[j * stride + k] : 0.0;
    }
    for (std::size_t j = 0; j < L; ++j) bs[j] = j < rows ? b[j] : 0.0;
  }

  SOLVE_TARGET_AVX2 void Store(double* row, std::size_t stride, std::size_t rows, std::size_t B,
                               double* b) const {
    if (rows == L && B % 4 == 0) {
      for (std::size_t h = 0; h < L; h += 4)
        for (std::size_t k = 0; k < B; k += 4)
          Transpose4(tile + k * L + h, L, row + h * stride + k, stride);
    } else {
      for (std::size_t j = 0; j < rows; ++j)
        for (std::size_t k = 0; k < B; ++k) row[j * stride + k] = tile[k * L + j];
    }
    for (std::size_t j = 0; j < rows; ++j) b[j] = bs[j];
  }

  // Steps [s0, s1) on the lanes from `fromLane` on: quotient row s is
  // q[s * B ..], b's quotient qb[s].
  template <bool kReciprocal>
  SOLVE_TARGET_AVX2 void Steps(std::size_t s0, std::size_t s1, std::size_t fromLane, std::size_t B,
                               bool whole, const double* q, const double* qb) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d ones = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256d from = _mm256_set1_pd(static_cast<double>(fromLane));
    const __m256d take0 = _mm256_cmp_pd(_mm256_set_pd(3, 2, 1, 0), from, _CMP_GE_OQ);
    const __m256d take1 = _mm256_cmp_pd(_mm256_set_pd(7, 6, 5, 4), from, _CMP_GE_OQ);
    alignas(32) double steps[L * 4];  // lane j's divisor: e, y, lo, hi
    __m256d b0 = _mm256_load_pd(bs), b1 = _mm256_load_pd(bs + 4);
    for (std::size_t s = s0; s < s1; ++s) {
      const __m256d e0 = _mm256_load_pd(tile + s * L), e1 = _mm256_load_pd(tile + s * L + 4);
      const __m256d on0 = _mm256_and_pd(_mm256_cmp_pd(e0, zero, _CMP_NEQ_OQ), take0);
      const __m256d on1 = _mm256_and_pd(_mm256_cmp_pd(e1, zero, _CMP_NEQ_OQ), take1);
      const int on = _mm256_movemask_pd(on0) | _mm256_movemask_pd(on1) << 4;
      if (on == 0) continue;
      const avx2::Divisors4 d0 = avx2::PrepareDivisors(e0), d1 = avx2::PrepareDivisors(e1);
      Transpose4Registers(e0, d0.y, d0.lo, d0.hi, steps);
      Transpose4Registers(e1, d1.y, d1.lo, d1.hi, steps + 16);
      for (std::size_t j = 0; j < L; ++j) {
        if ((on >> j & 1) == 0) continue;
        PendingStep& step = pending[j][count[j]++];
        step.divisor =
            MarksteinDivisor{steps[4 * j], steps[4 * j + 1], steps[4 * j + 2], steps[4 * j + 3]};
        step.quotientRow = static_cast<int>(s);
      }
      const __m256d qbs = _mm256_set1_pd(qb[s]);
      b0 = _mm256_blendv_pd(b0, _mm256_sub_pd(_mm256_div_pd(b0, e0), qbs), on0);
      b1 = _mm256_blendv_pd(b1, _mm256_sub_pd(_mm256_div_pd(b1, e1), qbs), on1);
      // Lanes that take no step pass the guard: their results are thrown away.
      const __m256d off0 = _mm256_xor_pd(on0, ones), off1 = _mm256_xor_pd(on1, ones);
      const double* qs = q + s * B;
      for (std::size_t k = whole ? 0 : s + 1; k < B; ++k) {
        double* col = tile + k * L;
        const __m256d x0 = _mm256_load_pd(col), x1 = _mm256_load_pd(col + 4);
        __m256d r0, r1;
        if constexpr (kReciprocal) {
          const __m256d ok0 = _mm256_or_pd(avx2::GuardMask(x0, d0.lo, d0.hi), off0);
          const __m256d ok1 = _mm256_or_pd(avx2::GuardMask(x1, d1.lo, d1.hi), off1);
          r0 = _mm256_movemask_pd(ok0) == 0xf ? avx2::ReciprocalQuotient(x0, e0, d0.y)
                                              : _mm256_div_pd(x0, e0);
          r1 = _mm256_movemask_pd(ok1) == 0xf ? avx2::ReciprocalQuotient(x1, e1, d1.y)
                                              : _mm256_div_pd(x1, e1);
        } else {
          r0 = _mm256_div_pd(x0, e0);
          r1 = _mm256_div_pd(x1, e1);
        }
        const __m256d qk = _mm256_set1_pd(qs[k]);
        _mm256_store_pd(col, _mm256_blendv_pd(x0, _mm256_sub_pd(r0, qk), on0));
        _mm256_store_pd(col + 4, _mm256_blendv_pd(x1, _mm256_sub_pd(r1, qk), on1));
      }
    }
    _mm256_store_pd(bs, b0);
    _mm256_store_pd(bs + 4, b1);
  }
};

template <bool kReciprocal>
SOLVE_TARGET_AVX2 void PanelTile(Shared& sh, std::size_t i0, std::size_t B, const BlockFactors& f,
                                 std::size_t first, std::size_t rows) {
  PanelLanes lanes;
  lanes.Load(sh.Row(first) + i0, sh.n, rows, B, sh.b + first);
  for (std::size_t j = 0; j < rows; ++j)
    lanes.pending[j] = sh.pending.data() + (first + j) * kSteps;
  lanes.Steps<kReciprocal>(0, B, 0, B, sh.whole, f.panelQ.data(), f.panelQb.data());
  lanes.Store(sh.Row(first) + i0, sh.n, rows, B, sh.b + first);
  for (std::size_t j = 0; j < rows; ++j) sh.pendingCount[first + j] = lanes.count[j];
}

// FactorBlockRows eight rows at a time: each group first takes the steps of
// the rows above it, then its own one by one, the pivot row a lane of it.
template <bool kReciprocal>
SOLVE_TARGET_AVX2 bool FactorTiles(const Shared& sh, std::size_t i0, std::size_t B,
                                   BlockFactors* f) {
  constexpr std::size_t L = PanelLanes::L;
  for (std::size_t t0 = 0; t0 < B; t0 += L) {
    const std::size_t rows = std::min(L, B - t0);
    PanelLanes lanes;
    lanes.Load(sh.Row(i0 + t0) + i0, sh.n, rows, B, sh.b + i0 + t0);
    for (std::size_t j = 0; j < rows; ++j) lanes.pending[j] = f->pending.data() + (t0 + j) * kSteps;
    lanes.Steps<kReciprocal>(0, t0, 0, B, sh.whole, f->panelQ.data(), f->panelQb.data());
    for (std::size_t i = 0; i < rows; ++i) {
      const std::size_t s = t0 + i;
      const double d = lanes.tile[s * L + i];
      if (ZeroOrNan(d)) return false;
      f->diagonal[s] = d;
      const std::size_t lo = sh.whole ? 0 : s + 1;
      double pivot[kSteps];
      for (std::size_t k = lo; k < B; ++k) pivot[k] = lanes.tile[k * L + i];
      kernel::DivideRow(sh.path, pivot + lo, B - lo, PrepareDivisor(d),
                        f->panelQ.data() + s * B + lo);
      f->panelQb[s] = lanes.bs[i] / d;
      lanes.Steps<kReciprocal>(s, s + 1, i + 1, B, sh.whole, f->panelQ.data(), f->panelQb.data());
    }
    lanes.Store(f->rows.data() + t0 * B, B, rows, B, f->b.data() + t0);
    for (std::size_t j = 0; j < rows; ++j) f->counts[t0 + j] = lanes.count[j];
  }
  return true;
}

// The same row by row, for the portable path.
void PanelRows(Shared& sh, std::size_t i0, std::size_t i1, const BlockFactors& f, std::size_t first,
               std::size_t last) {
  constexpr std::size_t kRows = kOwnRows;
  const std::size_t B = i1 - i0;
  const std::size_t rows = last - first;
  // Ask for all the rows' panels at once (a stolen group comes from another
  // member's caches).
  for (std::size_t j = 0; j < rows; ++j)
    for (std::size_t k = 0; k < B; k += 8) __builtin_prefetch(sh.Row(first + j) + i0 + k, 1);
  // b(r) and the counts live in registers: b's neighbours belong to other
  // members, and writing it at every step would bounce its cache line.
  double br[kRows];
  int count[kRows];
  for (std::size_t j = 0; j < rows; ++j) {
    br[j] = sh.b[first + j];
    count[j] = 0;
  }
  // Step by step across the rows: one row's steps are a chain (its next
  // divisor is the entry the step before wrote), so taking the rows in
  // turn lets their chains overlap.
  for (std::size_t s = 0; s < B; ++s) {
    const std::size_t lo = sh.whole ? 0 : s + 1;
    for (std::size_t j = 0; j < rows; ++j) {
      const std::size_t r = first + j;
      double* row = sh.Row(r) + i0;
      const double e = row[s];
      if (ZeroOrNan(e)) continue;
      const PendingStep step{PrepareDivisor(e), static_cast<int>(s)};
      sh.pending[r * kSteps + static_cast<std::size_t>(count[j]++)] = step;
      br[j] = br[j] / e - f.panelQb[s];
      const PendingStep now{step.divisor, 0};
      kernel::ApplySteps(sh.path, row + lo, B - lo, f.panelQ.data() + s * B + lo, 0, &now, 1);
    }
  }
  for (std::size_t j = 0; j < rows; ++j) {
    sh.b[first + j] = br[j];
    sh.pendingCount[first + j] = count[j];
  }
}

}  // namespace

bool FactorBlockRows(const Shared& sh, std::size_t i0, std::size_t i1, BlockFactors* f) {
  const std::size_t B = i1 - i0;
  if (sh.path == Path::kAvx2Reciprocal) return FactorTiles<true>(sh, i0, B, f);
  if (sh.path == Path::kAvx2Divide) return FactorTiles<false>(sh, i0, B, f);
  double* rows = f->rows.data();
  // The rows come from other members' caches: ask for all of them at once.
  for (std::size_t r = 0; r < B; ++r)
    for (std::size_t k = 0; k < B; k += 8) __builtin_prefetch(sh.Row(i0 + r) + i0 + k);
  for (std::size_t r = 0; r < B; ++r) {
    std::copy_n(sh.Row(i0 + r) + i0, B, rows + r * B);
    f->b[r] = sh.b[i0 + r];
    f->counts[r] = 0;
  }
  for (std::size_t s = 0; s < B; ++s) {
    const double* pivot = rows + s * B;
    const double d = pivot[s];
    if (ZeroOrNan(d)) return false;
    f->diagonal[s] = d;
    const std::size_t lo = sh.whole ? 0 : s + 1;
    double* q = f->panelQ.data() + s * B;
    kernel::DivideRow(sh.path, pivot + lo, B - lo, PrepareDivisor(d), q + lo);
    f->panelQb[s] = f->b[s] / d;
    for (std::size_t r = s + 1; r < B; ++r) {
      double* row = rows + r * B;
      const double e = row[s];
      if (ZeroOrNan(e)) continue;
      const PendingStep step{PrepareDivisor(e), static_cast<int>(s)};
      f->pending[r * kSteps + static_cast<std::size_t>(f->counts[r]++)] = step;
      f->b[r] = f->b[r] / e - f->panelQb[s];
      const PendingStep now{step.divisor, 0};
      kernel::ApplySteps(sh.path, row + lo, B - lo, q + lo, 0, &now, 1);
    }
  }
  return true;
}

void PanelBelowBlock(Shared& sh, std::size_t i0, std::size_t i1, const BlockFactors& f,
                     std::size_t first, std::size_t last) {
  if (sh.path == Path::kPortable)
    PanelRows(sh, i0, i1, f, first, last);
  else if (sh.path == Path::kAvx2Reciprocal)
    PanelTile<true>(sh, i0, i1 - i0, f, first, last - first);
  else
    PanelTile<false>(sh, i0, i1 - i0, f, first, last - first);
  for (std::size_t r = first; r < last; ++r)
    sh.growth[r] = kernel::SummarizeSteps(sh.pending.data() + r * kSteps, sh.pendingCount[r]);
}

}  // namespace solve::block
