#include "solve/core/eliminate_fast.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

#include "solve/core/eliminate_kernels.h"
#include "solve/core/thread_team.h"

namespace solve {
namespace {

using kernel::Path;
using kernel::PendingStep;

// Steps per block: each row of the trailing matrix is loaded once per block,
// and the block's quotient rows for one column group (kSteps x kGroupWidth)
// stay in the L2 cache.
constexpr int kSteps = 64;
constexpr std::size_t kGroupWidth = 256;  // columns per trailing work item
constexpr int kGroupRows = 4;             // rows per trailing work item
constexpr std::size_t kChunkWidth = 64;   // columns per pivot-row work item

bool ZeroOrNan(double v) { return v == 0.0 || v != v; }

Path ResolvePath(DivisionPath wanted) {
  if (wanted == DivisionPath::kPortable || !HasAvx2Fma()) return Path::kPortable;
  return wanted == DivisionPath::kAvx2Divide ? Path::kAvx2Divide : Path::kAvx2Reciprocal;
}

struct Shared {
  double* a;
  double* b;
  std::size_t n;
  Path path;
  bool whole;
  std::vector<double> quotients;     // kSteps rows of n: (pivot row) / d of the block
  std::vector<PendingStep> pending;  // kSteps per row: steps applied to the panel only
  std::vector<int> pendingCount;
  std::vector<std::atomic<std::size_t>> tickets;  // two work counters per block
  std::atomic<bool> stop{false};

  double* Row(std::size_t r) const { return a + r * n; }
};

// The columns that the block's panel does not cover: [0, i0) in the whole
// scope, then [i1, n). Work items of `step` columns are cut from each range
// separately, so none straddles the panel.
struct Outside {
  std::size_t leftWidth, i1, n;
  std::size_t Items(std::size_t step) const {
    return (leftWidth + step - 1) / step + (n - i1 + step - 1) / step;
  }
  // Column and width of item `item`.
  std::pair<std::size_t, std::size_t> Item(std::size_t item, std::size_t step) const {
    const std::size_t leftItems = (leftWidth + step - 1) / step;
    if (item < leftItems) return {item * step, std::min(step, leftWidth - item * step)};
    const std::size_t c = i1 + (item - leftItems) * step;
    return {c, std::min(step, n - c)};
  }
};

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
  std::copy(pend.begin(), pend.end(), sh.pending.begin() + static_cast<std::ptrdiff_t>(i0 * kSteps));
  std::copy(counts.begin(), counts.end(), sh.pendingCount.begin() + static_cast<std::ptrdiff_t>(i0));
}

// Steps [i0, i1) on the panel columns of every row below each pivot: decides
// the exchanges and each row's divisors. Every member keeps its own copy of
// the row order, updated identically, so one barrier per step suffices.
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

// The pivot rows' columns outside the panel, each brought up to its own step
// and divided by its pivot into the block's quotient rows. Column chunks are
// independent, so they are shared out with no barrier between the rows.
void FinishPivotRows(Shared& sh, std::size_t i0, std::size_t i1, const Outside& out,
                     std::atomic<std::size_t>& ticket) {
  const std::size_t n = sh.n;
  for (;;) {
    const std::size_t item = ticket.fetch_add(1);
    if (item >= out.Items(kChunkWidth)) return;
    const auto [c, w] = out.Item(item, kChunkWidth);
    for (std::size_t s = i0; s < i1; ++s) {
      double* row = sh.Row(s);
      kernel::ApplySteps(sh.path, row + c, w, sh.quotients.data() + c, n,
                         sh.pending.data() + s * kSteps, sh.pendingCount[s]);
      kernel::DivideRow(sh.path, row + c, w, PrepareDivisor(row[s]),
                        sh.quotients.data() + (s - i0) * n + c);
    }
  }
}

// Every row below the block gets the block's steps on its outside columns,
// a column group of a few rows at a time.
void UpdateTrailing(Shared& sh, std::size_t i1, const Outside& out,
                    std::atomic<std::size_t>& ticket) {
  const std::size_t n = sh.n;
  const std::size_t groups = (n - i1 + kGroupRows - 1) / kGroupRows;
  for (;;) {
    const std::size_t item = ticket.fetch_add(1);
    if (item / groups >= out.Items(kGroupWidth)) return;
    const auto [c, w] = out.Item(item / groups, kGroupWidth);
    const std::size_t r0 = i1 + item % groups * kGroupRows;
    for (std::size_t r = r0; r < std::min(n, r0 + kGroupRows); ++r)
      kernel::ApplySteps(sh.path, sh.Row(r) + c, w, sh.quotients.data() + c, n,
                         sh.pending.data() + r * kSteps, sh.pendingCount[r]);
  }
}

}  // namespace

bool ForwardEliminateFast(double* a, double* b, int size, const FastEliminateOptions& options) {
  if (size <= 1) return true;
  const std::size_t n = static_cast<std::size_t>(size);
  // Small systems are not worth waking many threads for; an explicit count
  // is honoured so that tests can split even small systems.
  int threads = options.threads > 0 ? std::min(options.threads, size)
                                    : std::min(ResolveThreadCount(0), std::max(1, size / 64));
  Shared sh{a, b, n, ResolvePath(options.division), options.scope == EliminateScope::kWholeMatrix,
            std::vector<double>(kSteps * n), std::vector<PendingStep>(n * kSteps),
            std::vector<int>(n, 0), std::vector<std::atomic<std::size_t>>(2 * (n / kSteps + 1))};
  ThreadTeam team(threads);
  std::vector<std::vector<std::size_t>> perms(static_cast<std::size_t>(threads),
                                              std::vector<std::size_t>(n));
  team.Run([&](int member) {
    std::vector<std::size_t>& perm = perms[static_cast<std::size_t>(member)];
    std::vector<double> panelQ(kSteps);
    for (std::size_t i0 = 0, block = 0; i0 + 1 < n; i0 += kSteps, ++block) {
      const std::size_t i1 = std::min(i0 + kSteps, n - 1);
      if (EliminatePanel(sh, team, member, i0, i1, perm, panelQ)) {
        if (member == 0) ApplyPermutation(sh, perm, i0);
        team.Sync();
      }
      const Outside out{sh.whole ? i0 : 0, i1, n};
      FinishPivotRows(sh, i0, i1, out, sh.tickets[2 * block]);
      team.Sync();
      UpdateTrailing(sh, i1, out, sh.tickets[2 * block + 1]);
      if (member == 0 && options.progress) {
        const double left = static_cast<double>(n - 1 - i1) / static_cast<double>(n - 1);
        if (!options.progress(1.0 - left * left * left)) sh.stop.store(true);
      }
      team.Sync();
      if (sh.stop.load()) return;
    }
  });
  return !sh.stop.load();
}

}  // namespace solve
