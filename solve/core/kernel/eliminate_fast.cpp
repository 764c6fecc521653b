#include "solve/core/kernel/eliminate_fast.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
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
// and divided by its pivot into the block's quotient tiles. Column chunks are
// independent, so they are shared out with no barrier between the rows;
// chunkDone() follows each chunk. A chunk is whole tiles, and its rows read
// the quotients of the rows above from the tiles, 48 columns (one
// twelve-vector pass) at a time, like the trailing update.
template <class ChunkDone>
void FinishPivotRows(Shared& sh, std::size_t i0, std::size_t i1, const Outside& out,
                     const PivotSteps& pivots, std::atomic<std::size_t>& ticket,
                     const ChunkDone& chunkDone) {
  kernel::QuotientBounds boundsAt{};
  for (;;) {
    const std::size_t item = ticket.fetch_add(1);
    if (item >= out.Items(kChunkWidth)) return;
    const auto [c, w] = out.Item(item, kChunkWidth);
    const bool bounded = BoundsAt(sh, c, false, &boundsAt) != nullptr;
    for (std::size_t s = i0; s < i1; ++s) {
      double* row = sh.Row(s);
      const MarksteinDivisor d = PrepareDivisor(pivots.diagonal[s - i0]);
      alignas(32) double q[kChunkWidth];
      for (std::size_t k = 0; k < w; k += kTileWidth) {
        const std::size_t width = std::min(w - k, kTileWidth);
        double* tile = sh.tiles.data() + out.Tile(c + k).first * kSteps * kTileWidth;
        kernel::ApplySteps(sh.path, row + c + k, width, tile, kTileWidth,
                           pivots.pending + (s - i0) * kSteps, pivots.counts[s - i0],
                           BoundsAt(sh, c + k, false, &boundsAt));
        kernel::DivideRow(sh.path, row + c + k, width, d, q + k);
        std::copy_n(q + k, width, tile + (s - i0) * kTileWidth);
      }
      if (bounded) {
        for (std::size_t k = 0; k < w; k += 32)
          sh.quotientMax[(s - i0) * sh.chunks + (c + k) / 32] =
              kernel::MaxMagnitude(q + k, std::min<std::size_t>(32, w - k));
      }
    }
    if (bounded) {
      for (std::size_t j = c / 32; j <= (c + w - 1) / 32; ++j) {
        double top = 0.0;
        for (std::size_t t = 0; t < i1 - i0; ++t)
          top = std::max(top, sh.quotientMax[t * sh.chunks + j]);
        sh.columnMax[j] = top;
      }
    }
    chunkDone();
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

// A count on a cache line of its own.
struct alignas(64) Count {
  std::atomic<std::size_t> value{0};
};

// One member's items in a phase: how many are taken and how many are done,
// on a cache line of its own (the owner takes most of them itself).
struct alignas(64) Cursor {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
};

// A phase of a block is over once its parts have all finished (each owner's
// items, the pivot-row chunks, the progress verdict): members wait for the
// work, not for each other, so one that comes late holds no one up.
struct alignas(64) Phase {
  std::atomic<int> finished{0};
  int parts = 0;
  bool Over() const { return finished.load(std::memory_order_acquire) >= parts; }
  void Finish(ThreadTeam& team) {
    if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) team.Wake();
  }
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
// Whoever finishes an owner's last item finishes that owner's part of `phase`.
template <class Items, class Take>
void Drain(Cursor* cursors, std::size_t members, std::size_t member, bool own, bool others,
           const Items& items, const Take& take, Phase& phase, ThreadTeam& team) {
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
      if (cursor.done.fetch_add(1, std::memory_order_acq_rel) + 1 == total) phase.Finish(team);
    }
  }
}

// The panel below the block: each group of rows is one item.
void PanelPhase(Shared& sh, std::size_t i0, std::size_t i1, const block::BlockFactors& f,
                const Deal& deal, Cursor* cursors, std::size_t member, bool own, bool others,
                Phase& phase, ThreadTeam& team) {
  Drain(
      cursors, deal.members, member, own, others, [&](std::size_t m) { return deal.Count(m); },
      [&](std::size_t m, std::size_t j) {
        const auto [first, last] = deal.Rows(m, j);
        block::PanelBelowBlock(sh, i0, i1, f, first, last);
      },
      phase, team);
}

// The trailing update: items of kGroupRows rows and kGroupWidth columns, an
// owner's items column group by column group, so that one group's quotients
// stay in the L2 cache through all of its rows.
constexpr std::size_t kHalves = kOwnRows / kGroupRows;

std::size_t TrailingItems(const Deal& deal, const Outside& out, std::size_t m) {
  return deal.Count(m) * kHalves * out.Items(kGroupWidth);
}

// The items of the trailing update that the next block's factoring needs:
// its rows [i1, i2) in the column item that holds its panel columns (their
// owners' first items above the diagonal; over the whole matrix the items left
// of the panel come first). The member that finishes the last of them calls
// ready(), once, before that item counts as done.
struct NextRows {
  std::size_t i1, i2;  // i1 == i2 when there is no next block
  std::size_t column;
  std::size_t needed;  // items of kGroupRows rows that cover them
  std::atomic<std::size_t>* done;
};

template <class Ready>
void TrailingPhase(Shared& sh, const Outside& out, const Deal& deal, Cursor* cursors,
                   std::size_t member, Phase& phase, ThreadTeam& team, const NextRows& look,
                   const Ready& ready) {
  Drain(
      cursors, deal.members, member, true, true,
      [&](std::size_t m) { return TrailingItems(deal, out, m); },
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
        if (item / perColumn == look.column && r0 >= look.i1 && r0 < look.i2 &&
            look.done->fetch_add(1, std::memory_order_acq_rel) + 1 == look.needed)
          ready();
      },
      phase, team);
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
            block::Scratch<PendingStep>(n * kSteps),
            std::vector<int>(n, 0),
            std::vector<std::atomic<std::size_t>>(n / kSteps + 1)};
  sh.exchanges = options.exchanges;
  const std::size_t members = static_cast<std::size_t>(threads);
  const std::size_t blocks = (n - 2) / kSteps + 1;
  // Per block, one counter per member for the panel and one for the trailing
  // update, and the two phases with their parts.
  std::vector<Cursor> cursors(2 * members * blocks);
  std::vector<Phase> phases(2 * blocks);
  for (std::size_t block = 0; block < blocks; ++block) {
    const std::size_t i0 = block * kSteps, i1 = std::min(i0 + kSteps, n - 1);
    const Outside out{sh.whole ? i0 : 0, i1, n};
    const Deal deal{i1, n, members};
    int& panelParts = phases[2 * block].parts;
    int& trailingParts = phases[2 * block + 1].parts;
    for (std::size_t m = 0; m < members; ++m) {
      panelParts += deal.Count(m) > 0;
      trailingParts += TrailingItems(deal, out, m) > 0;
    }
    panelParts += out.Items(kChunkWidth) > 0;
    // The verdict on the block before: no one goes past this panel without it.
    panelParts += block > 0 && options.progress;
  }
  std::vector<std::atomic<std::size_t>> chunksDone(blocks);
  // The block's rows as factored, for the matrix once every member has come
  // past the block's factoring: a member that comes late may still be
  // reading them from the matrix.
  block::Scratch<double> factoredRows(blocks * kSteps * kSteps), factoredB(blocks * kSteps);
  std::vector<std::atomic<bool>> factoredKept(blocks);
  std::vector<Count> pastFactoring(blocks);
  // A block factored ahead, during the trailing update of the block before,
  // by the member that finished the last items on its rows: that member's
  // own factors, which it leaves alone until the block's panel phase is over
  // (it factors again only in a later trailing update or block). The others
  // then need not each factor the block after the trailing update. They are
  // published before that member's last item counts as done, so the update's
  // end waits for them. A member factors a block itself, with the same bits,
  // only when alone, for the first block, or when the factoring ahead met a
  // zero pivot.
  std::vector<std::atomic<const block::BlockFactors*>> factoredAhead(blocks);
  std::vector<std::atomic<std::size_t>> nextRowsDone(blocks);
  const auto keep = [&](std::size_t block, const block::BlockFactors& f) {
    if (factoredKept[block].exchange(true)) return;
    const std::size_t B = std::min((block + 1) * kSteps, n - 1) - block * kSteps;
    std::copy_n(f.rows.data(), B * B, factoredRows.data() + block * kSteps * kSteps);
    std::copy_n(f.b.data(), B, factoredB.data() + block * kSteps);
  };
  const auto storeFactored = [&](std::size_t block) {
    const std::size_t i0 = block * kSteps, B = std::min(i0 + kSteps, n - 1) - i0;
    for (std::size_t r = 0; r < B; ++r)
      std::copy_n(factoredRows.data() + block * kSteps * kSteps + r * B, B, sh.Row(i0 + r) + i0);
    std::copy_n(factoredB.data() + block * kSteps, B, b + i0);
  };
  // The first block whose progress verdict was to stop, or `blocks`.
  std::atomic<std::size_t> stopAfter{blocks};
  ThreadTeam team(threads);
  // The row order of the lock-step panel, per member, made when first needed.
  std::vector<std::vector<std::size_t>> perms(static_cast<std::size_t>(threads));
  // Each member's factors, made by the member itself but kept until the team
  // is done: others read them when they were made ahead, and a member that
  // leaves a stopped team early must not take them away from one still
  // reading.
  std::vector<std::unique_ptr<block::BlockFactors>> memberFactors(
      static_cast<std::size_t>(threads));
  team.Run([&](int member) {
    std::vector<std::size_t>& perm = perms[static_cast<std::size_t>(member)];
    std::vector<double> panelQ(kSteps);
    memberFactors[static_cast<std::size_t>(member)] = std::make_unique<block::BlockFactors>();
    block::BlockFactors& factors = *memberFactors[static_cast<std::size_t>(member)];
    std::vector<double> diagonal(kSteps);
    const std::size_t self = static_cast<std::size_t>(member);
    // Member 0, once a block is complete: the progress verdict on it, which
    // every member reads after the next block's panel.
    const auto judge = [&](std::size_t block, std::size_t i1) {
      team.WaitUntil([&] { return phases[2 * block + 1].Over(); });
      const double left = static_cast<double>(n - 1 - i1) / static_cast<double>(n - 1);
      if (!options.progress(1.0 - left * left * left)) stopAfter.store(block);
    };
    for (std::size_t i0 = 0, block = 0; i0 + 1 < n; i0 += kSteps, ++block) {
      const std::size_t i1 = std::min(i0 + kSteps, n - 1);
      const Outside out{sh.whole ? i0 : 0, i1, n};
      const Deal deal{i1, n, members};
      Cursor* panelCursors = cursors.data() + 2 * members * block;
      Cursor* trailingCursors = panelCursors + members;
      Phase& panel = phases[2 * block];
      Phase& trailing = phases[2 * block + 1];
      // The rows this block reads are complete once the last block's items are.
      if (block > 0) {
        team.WaitUntil([&] { return phases[2 * block - 1].Over(); });
        if (member == 0 && options.progress) {
          judge(block - 1, i0);
          panel.Finish(team);
        }
      }
      const std::size_t chunks = out.Items(kChunkWidth);
      const auto chunkDone = [&] {
        if (chunksDone[block].fetch_add(1, std::memory_order_acq_rel) + 1 == chunks)
          panel.Finish(team);
      };
      // A member that comes when every item of the panel phase is taken has
      // nothing to do in it and need not factor.
      bool left = sh.tickets[block].load(std::memory_order_relaxed) < chunks;
      for (std::size_t m = 0; m < members && !left; ++m)
        left = panelCursors[m].next.load(std::memory_order_relaxed) < deal.Count(m);
      // Without a zero pivot inside the block, the factors made ahead are
      // used, or, if they are not there yet, the member factors the block's
      // rows in its own scratch (the same bits everywhere, so no one waits
      // for one member to do it); then, in one phase, the rows below
      // take their panel steps and the pivot rows their outer columns:
      // disjoint rows that need only the factors. A member takes its own rows'
      // panel first, then pivot-row chunks, then helps with others' rows.
      // Only a possible exchange needs the lock-step panel, after which the
      // rows may have moved; every member comes to it, since none has taken
      // an item.
      const block::BlockFactors* ahead = factoredAhead[block].load(std::memory_order_acquire);
      const block::BlockFactors& f = ahead != nullptr ? *ahead : factors;
      const bool fast = !left || ahead != nullptr || block::FactorBlockRows(sh, i0, i1, &factors);
      // Factors made ahead were kept by the member that made them.
      if (left && fast && ahead == nullptr) keep(block, factors);
      if (pastFactoring[block].value.fetch_add(1, std::memory_order_acq_rel) + 1 == members &&
          factoredKept[block].load(std::memory_order_acquire))
        storeFactored(block);
      if (fast) {
        if (left) {
          PanelPhase(sh, i0, i1, f, deal, panelCursors, self, true, false, panel, team);
          FinishPivotRows(sh, i0, i1, out,
                          PivotSteps{f.pending.data(), f.counts.data(), f.diagonal.data()},
                          sh.tickets[block], chunkDone);
          PanelPhase(sh, i0, i1, f, deal, panelCursors, self, false, true, panel, team);
        }
        team.WaitUntil([&] { return panel.Over(); });
      } else {
        if (perm.empty()) perm.resize(n);
        team.Sync();  // every member has read the rows before any is written
        if (block::EliminatePanel(sh, team, member, i0, i1, perm, panelQ) && member == 0)
          block::ApplyPermutation(sh, perm, i0);
        team.Sync();
        for (std::size_t s = i0; s < i1; ++s) diagonal[s - i0] = sh.Row(s)[s];
        FinishPivotRows(sh, i0, i1, out,
                        PivotSteps{sh.pending.data() + i0 * kSteps, sh.pendingCount.data() + i0,
                                   diagonal.data()},
                        sh.tickets[block], [] {});
        for (std::size_t r = i1 + (n - i1) * self / members;
             r < i1 + (n - i1) * (self + 1) / members; ++r)
          sh.growth[r] = kernel::SummarizeSteps(sh.pending.data() + r * kSteps, sh.pendingCount[r]);
        team.Sync();
      }
      // Every member reads the verdict on the block before at the same place.
      if (stopAfter.load(std::memory_order_acquire) < block) return;
      // One member alone saves nothing by factoring ahead.
      const std::size_t i2 = members > 1 ? std::min(i1 + kSteps, n - 1) : i1;
      const NextRows next{i1, i2, (out.leftWidth + kGroupWidth - 1) / kGroupWidth,
                          (i2 - i1 + kGroupRows - 1) / kGroupRows, &nextRowsDone[block]};
      TrailingPhase(sh, out, deal, trailingCursors, self, trailing, team, next, [&] {
        if (!block::FactorBlockRows(sh, i1, i2, &factors)) return;
        keep(block + 1, factors);
        factoredAhead[block + 1].store(&factors, std::memory_order_release);
      });
      if (i1 == n - 1 && member == 0 && options.progress) judge(block, i1);
    }
  });
  return stopAfter.load() == blocks;
}

}  // namespace solve
