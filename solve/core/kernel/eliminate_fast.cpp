#include "solve/core/kernel/eliminate_fast.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

#include "solve/core/kernel/eliminate_panel.h"

namespace solve {
namespace {

using block::kChunkWidth;
using block::kGroupRows;
using block::kGroupWidth;
using block::kOwnRows;
using block::kSteps;
using block::kTileWidth;
using block::Outside;
using block::Shared;
using kernel::Path;
using kernel::PendingStep;

Path ResolvePath(DivisionPath wanted) {
  if (wanted == DivisionPath::kPortable || !HasAvx2Fma()) return Path::kPortable;
  return wanted == DivisionPath::kAvx2Divide ? Path::kAvx2Divide : Path::kAvx2Reciprocal;
}

// The quotient bounds for a segment starting at column c; they exist for
// segments that start on a 16-column boundary (all but the last block's).
// The bounds over all quotient rows are complete only after FinishPivotRows.
const kernel::QuotientBounds* BoundsAt(const Shared& sh, std::size_t c, bool columns,
                                       kernel::QuotientBounds* storage) {
  if (c % 16 != 0) return nullptr;
  *storage = kernel::QuotientBounds{sh.quotientMax.data() + c / 32, sh.chunks, c % 32,
                                    columns ? sh.columnMax.data() + c / 32 : nullptr};
  return storage;
}

// The pivot rows' panel results, indexed from row i0: pending steps (kSteps
// per row), their counts and the diagonal.
struct PivotSteps {
  const PendingStep* pending;
  const int* counts;
  const double* diagonal;
};

// The pivot rows' columns outside the panel, each brought up to its own step
// and divided by its pivot into the block's quotient rows. Column chunks are
// independent, so they are shared out with no barrier between the rows.
void FinishPivotRows(Shared& sh, std::size_t i0, std::size_t i1, const Outside& out,
                     const PivotSteps& pivots, std::atomic<std::size_t>& ticket) {
  const std::size_t n = sh.n;
  kernel::QuotientBounds boundsAt{};
  for (;;) {
    const std::size_t item = ticket.fetch_add(1);
    if (item >= out.Items(kChunkWidth)) return;
    const auto [c, w] = out.Item(item, kChunkWidth);
    const kernel::QuotientBounds* bounds = BoundsAt(sh, c, false, &boundsAt);
    for (std::size_t s = i0; s < i1; ++s) {
      double* row = sh.Row(s);
      kernel::ApplySteps(sh.path, row + c, w, sh.quotients.data() + c, n,
                         pivots.pending + (s - i0) * kSteps, pivots.counts[s - i0], bounds);
      double* q = sh.quotients.data() + (s - i0) * n + c;
      kernel::DivideRow(sh.path, row + c, w, PrepareDivisor(pivots.diagonal[s - i0]), q);
      for (std::size_t k = 0; k < w;) {
        const auto [tile, at] = out.Tile(c + k);
        const std::size_t run = std::min(w - k, kTileWidth - at);
        std::copy_n(q + k, run, sh.tiles.data() + (tile * kSteps + (s - i0)) * kTileWidth + at);
        k += run;
      }
      if (bounds != nullptr) {
        for (std::size_t k = 0; k < w; k += 32)
          sh.quotientMax[(s - i0) * sh.chunks + (c + k) / 32] =
              kernel::MaxMagnitude(q + k, std::min<std::size_t>(32, w - k));
      }
    }
    if (bounds != nullptr) {
      for (std::size_t j = c / 32; j <= (c + w - 1) / 32; ++j) {
        double top = 0.0;
        for (std::size_t t = 0; t < i1 - i0; ++t)
          top = std::max(top, sh.quotientMax[t * sh.chunks + j]);
        sh.columnMax[j] = top;
      }
    }
  }
}

// Rows [r0, r1) below the block take the block's steps on their outside
// columns [c, c + w), c the start of a tile. With `next`, the kGroupRows rows
// from there (the same columns of the member's next item) are asked for a
// tile at a time: each row is a short stream of its own, which the hardware
// finds too late.
void UpdateItem(Shared& sh, const Outside& out, std::size_t c, std::size_t w, std::size_t r0,
                std::size_t r1, const double* next) {
  kernel::QuotientBounds boundsAt{};
  // A tile at a time through all the rows: its quotients (kSteps x 48,
  // 24 KB) then stay in the L1 cache from one row to the next.
  for (std::size_t k = 0; k < w; k += kTileWidth) {
    const std::size_t width = std::min(w - k, kTileWidth);
    const kernel::QuotientBounds* bounds = BoundsAt(sh, c + k, true, &boundsAt);
    const double* tile = sh.tiles.data() + out.Tile(c + k).first * kSteps * kTileWidth;
    if (next != nullptr)
      for (std::size_t j = 0; j < kGroupRows; ++j)
        for (std::size_t l = 0; l < width; l += 8) __builtin_prefetch(next + j * sh.n + k + l, 1);
    for (std::size_t r = r0; r < r1; ++r)
      kernel::ApplySteps(sh.path, sh.Row(r) + c + k, width, tile, kTileWidth,
                         sh.pending.data() + r * kSteps, sh.pendingCount[r], bounds, &sh.growth[r]);
  }
}

// One member's count of items taken in a phase, on a cache line of its own.
struct alignas(64) Cursor {
  std::atomic<std::size_t> next{0};
};

// The groups of kOwnRows rows that hold rows [i1, n), as dealt to the members:
// group g (rows g * kOwnRows ..) belongs to member g % members.
struct Deal {
  std::size_t i1, n, members;
  std::size_t First(std::size_t m) const {
    const std::size_t g0 = i1 / kOwnRows;
    return g0 + (m + members - g0 % members) % members;
  }
  // How many groups member m owns.
  std::size_t Count(std::size_t m) const {
    const std::size_t groups = (n + kOwnRows - 1) / kOwnRows, first = First(m);
    return first < groups ? (groups - first + members - 1) / members : 0;
  }
  // The rows of member m's j-th group.
  std::pair<std::size_t, std::size_t> Rows(std::size_t m, std::size_t j) const {
    const std::size_t g = First(m) + j * members;
    return {std::max(i1, g * kOwnRows), std::min(n, (g + 1) * kOwnRows)};
  }
};

// Takes items 0 .. items(owner) - 1 of each owner's counter in turn, starting
// with the member's own when `own` is set, then the others' when `others` is:
// a member works on its own rows first and then helps whoever is behind.
template <class Items, class Take>
void Drain(Cursor* cursors, std::size_t members, std::size_t member, bool own, bool others,
           const Items& items, const Take& take) {
  for (std::size_t k = own ? 0 : 1; k < (others ? members : 1); ++k) {
    const std::size_t owner = (member + k) % members;
    const std::size_t total = items(owner);
    Cursor& cursor = cursors[owner];
    // Looking first keeps a finished owner's counter line from bouncing.
    if (k != 0 && cursor.next.load(std::memory_order_relaxed) >= total) continue;
    for (;;) {
      const std::size_t item = cursor.next.fetch_add(1, std::memory_order_relaxed);
      if (item >= total) break;
      take(owner, item);
    }
  }
}

// The panel below the block: each group of rows is one item.
void PanelPhase(Shared& sh, std::size_t i0, std::size_t i1, const block::BlockFactors& f,
                const Deal& deal, Cursor* cursors, std::size_t member, bool own, bool others) {
  Drain(
      cursors, deal.members, member, own, others, [&](std::size_t m) { return deal.Count(m); },
      [&](std::size_t m, std::size_t j) {
        const auto [first, last] = deal.Rows(m, j);
        block::PanelBelowBlock(sh, i0, i1, f, first, last);
      });
}

// The trailing update: items of kGroupRows rows and kGroupWidth columns, an
// owner's items column group by column group, so that one group's quotients
// stay in the L2 cache through all of its rows.
void TrailingPhase(Shared& sh, const Outside& out, const Deal& deal, Cursor* cursors,
                   std::size_t member) {
  constexpr std::size_t kHalves = kOwnRows / kGroupRows;
  Drain(
      cursors, deal.members, member, true, true,
      [&](std::size_t m) { return deal.Count(m) * kHalves * out.Items(kGroupWidth); },
      [&](std::size_t m, std::size_t item) {
        const std::size_t perColumn = deal.Count(m) * kHalves;
        const auto [c, w] = out.Item(item / perColumn, kGroupWidth);
        const auto [first, last] = deal.Rows(m, item % perColumn / kHalves);
        const std::size_t r0 = first + item % kHalves * kGroupRows;
        // The owner's next item: the same columns, its next rows.
        const double* next = nullptr;
        if ((item + 1) % perColumn != 0) {
          const auto [nextFirst, nextLast] = deal.Rows(m, (item + 1) % perColumn / kHalves);
          const std::size_t nextRow = nextFirst + (item + 1) % kHalves * kGroupRows;
          if (nextRow + kGroupRows <= nextLast) next = sh.Row(nextRow) + c;
        }
        if (r0 < last) UpdateItem(sh, out, c, w, r0, std::min(last, r0 + kGroupRows), next);
      });
}

}  // namespace

bool ForwardEliminateFast(double* a, double* b, int size, const FastEliminateOptions& options) {
  if (options.exchanges != nullptr)
    for (int i = 0; i < size; ++i) options.exchanges[i] = i;
  if (size <= 1) return true;
  const std::size_t n = static_cast<std::size_t>(size);
  // Small systems are not worth waking many threads for; an explicit count
  // is honoured so that tests can split even small systems.
  int threads = options.threads > 0 ? std::min(options.threads, size)
                                    : std::min(ResolveThreadCount(0), std::max(1, size / 64));
  Shared sh{a,
            b,
            n,
            ResolvePath(options.division),
            options.scope == EliminateScope::kWholeMatrix,
            std::vector<double>(kSteps * n),
            std::vector<PendingStep>(n * kSteps),
            std::vector<int>(n, 0),
            std::vector<std::atomic<std::size_t>>(n / kSteps + 1)};
  sh.exchanges = options.exchanges;
  const std::size_t members = static_cast<std::size_t>(threads);
  // Per block, one counter per member for the panel and one for the trailing update.
  std::vector<Cursor> cursors(2 * members * (n / kSteps + 1));
  ThreadTeam team(threads);
  std::vector<std::vector<std::size_t>> perms(static_cast<std::size_t>(threads),
                                              std::vector<std::size_t>(n));
  team.Run([&](int member) {
    std::vector<std::size_t>& perm = perms[static_cast<std::size_t>(member)];
    std::vector<double> panelQ(kSteps);
    block::BlockFactors factors;
    std::vector<double> diagonal(kSteps);
    for (std::size_t i0 = 0, block = 0; i0 + 1 < n; i0 += kSteps, ++block) {
      const std::size_t i1 = std::min(i0 + kSteps, n - 1);
      const Outside out{sh.whole ? i0 : 0, i1, n};
      const Deal deal{i1, n, members};
      Cursor* panelCursors = cursors.data() + 2 * members * block;
      Cursor* trailingCursors = panelCursors + members;
      const std::size_t self = static_cast<std::size_t>(member);
      // Without a zero pivot inside the block, every member factors the
      // block's rows in its own scratch (the same bits everywhere, so no one
      // waits for one member to do it); then, in one phase, the rows below
      // take their panel steps and the pivot rows their outer columns:
      // disjoint rows that need only the factors. A member takes its own rows'
      // panel first, then pivot-row chunks, then helps with others' rows.
      // Only a possible exchange needs the lock-step panel, after which the
      // rows may have moved.
      if (block::FactorBlockRows(sh, i0, i1, &factors)) {
        PanelPhase(sh, i0, i1, factors, deal, panelCursors, self, true, false);
        FinishPivotRows(
            sh, i0, i1, out,
            PivotSteps{factors.pending.data(), factors.counts.data(), factors.diagonal.data()},
            sh.tickets[block]);
        PanelPhase(sh, i0, i1, factors, deal, panelCursors, self, false, true);
        team.Sync();
        // Every member has read the block's rows by now; the rows below and
        // the quotients are all the trailing update reads.
        if (member == 0) block::StoreBlockRows(sh, i0, i1, factors);
      } else {
        team.Sync();  // every member has read the rows before any is written
        if (block::EliminatePanel(sh, team, member, i0, i1, perm, panelQ) && member == 0)
          block::ApplyPermutation(sh, perm, i0);
        team.Sync();
        for (std::size_t s = i0; s < i1; ++s) diagonal[s - i0] = sh.Row(s)[s];
        FinishPivotRows(sh, i0, i1, out,
                        PivotSteps{sh.pending.data() + i0 * kSteps, sh.pendingCount.data() + i0,
                                   diagonal.data()},
                        sh.tickets[block]);
        for (std::size_t r = i1 + (n - i1) * self / members;
             r < i1 + (n - i1) * (self + 1) / members; ++r)
          sh.growth[r] = kernel::SummarizeSteps(sh.pending.data() + r * kSteps, sh.pendingCount[r]);
        team.Sync();
      }
      TrailingPhase(sh, out, deal, trailingCursors, self);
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
