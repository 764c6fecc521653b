#include <algorithm>
#include <numeric>

#include "solve/core/kernel/eliminate_panel.h"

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
    std::copy_n(sh.pending.data() + r * kSteps, kSteps, pend.data() + o * kSteps);
    counts[o] = sh.pendingCount[r];
  }
  std::copy(rows.begin(), rows.end(), sh.Row(i0));
  std::copy(bs.begin(), bs.end(), sh.b + i0);
  std::copy(pend.begin(), pend.end(),
            sh.pending.begin() + static_cast<std::ptrdiff_t>(i0 * kSteps));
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

bool FactorBlockRows(const Shared& sh, std::size_t i0, std::size_t i1, BlockFactors* f) {
  const std::size_t B = i1 - i0;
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

void StoreBlockRows(Shared& sh, std::size_t i0, std::size_t i1, const BlockFactors& f) {
  const std::size_t B = i1 - i0;
  for (std::size_t r = 0; r < B; ++r) {
    std::copy_n(f.rows.data() + r * B, B, sh.Row(i0 + r) + i0);
    sh.b[i0 + r] = f.b[r];
    std::copy_n(f.pending.data() + r * kSteps, f.counts[r], sh.pending.data() + (i0 + r) * kSteps);
    sh.pendingCount[i0 + r] = f.counts[r];
  }
}

void PanelBelowBlock(Shared& sh, std::size_t i0, std::size_t i1, const BlockFactors& f,
                     std::size_t first, std::size_t last) {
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

}  // namespace solve::block
