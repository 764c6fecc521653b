// Internal to the fast elimination: the state shared by the team and the
// panel steps. eliminate_fast.cpp drives a block as: panel (this unit), the
// pivot rows' outer columns, then the trailing rows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "solve/core/base/thread_team.h"
#include "solve/core/kernel/eliminate_kernels.h"

namespace solve::block {

using kernel::Path;
using kernel::PendingStep;

// Steps per block: each row of the trailing matrix is loaded once per block,
// and the block's quotient rows for one column group (kSteps x kGroupWidth)
// stay in the L2 cache.
inline constexpr int kSteps = 64;
inline constexpr std::size_t kGroupWidth = 240;  // columns per trailing work item
inline constexpr int kGroupRows = 4;             // rows per trailing work item
inline constexpr std::size_t kTileWidth = 48;    // columns per trailing segment
inline constexpr std::size_t kChunkWidth = 96;   // columns per pivot-row work item
static_assert(kGroupWidth % kTileWidth == 0 && kChunkWidth % kTileWidth == 0,
              "work items are whole tiles");
static_assert(kChunkWidth % 32 == 0, "a quotient bound's columns lie in one work item");
// Rows below the pivot rows belong to members in groups of kOwnRows, dealt in
// turn (group g of the matrix to member g % members) and the same in every
// block, so a member's rows, their pending steps included, stay in its caches.
inline constexpr std::size_t kOwnRows = 8;

inline bool ZeroOrNan(double v) {
  return v == 0.0 || v != v;
}

// n values left uninitialized, each written before it is read: zeroing
// megabytes on one thread before the team starts costs more than a block.
template <class T>
struct Scratch {
  explicit Scratch(std::size_t n) : values(std::make_unique_for_overwrite<T[]>(n)) {}
  T* data() const { return values.get(); }
  T& operator[](std::size_t i) const { return values[i]; }
  std::unique_ptr<T[]> values;
};

struct Shared {
  double* a;
  double* b;
  std::size_t n;
  Path path;
  bool whole;
  Scratch<PendingStep> pending;  // kSteps per row: steps applied to the panel only
  std::vector<int> pendingCount;
  std::vector<std::atomic<std::size_t>> tickets;  // work counters, one per block
  // Per quotient row, the largest |q| of each 32-column chunk (kernel::QuotientBounds).
  std::size_t chunks = (n + 31) / 32;
  std::vector<double> quotientMax = std::vector<double>(kSteps * chunks);
  std::vector<double> columnMax = std::vector<double>(chunks);  // the same over all quotient rows
  // Per row below the block, what its pending steps can do (kernel::StepGrowth).
  std::vector<kernel::StepGrowth> growth = std::vector<kernel::StepGrowth>(n);
  // The quotients again, in tiles of kTileWidth columns (Outside::Tile), each
  // tile's kSteps rows one after another: the trailing update reads a tile
  // from consecutive lines instead of kSteps lines n apart, which the L1
  // cache keeps far better (n a multiple of 512 put them all in a few sets).
  std::vector<double> tiles = std::vector<double>(kSteps * kTileWidth * (n / kTileWidth + 2));
  std::int32_t* exchanges = nullptr;  // FastEliminateOptions::exchanges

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
  // The tile of kTileWidth columns that holds column c, counted from the
  // start of c's range, and c's column in it.
  std::pair<std::size_t, std::size_t> Tile(std::size_t c) const {
    if (c < leftWidth) return {c / kTileWidth, c % kTileWidth};
    const std::size_t leftTiles = (leftWidth + kTileWidth - 1) / kTileWidth;
    return {leftTiles + (c - i1) / kTileWidth, (c - i1) % kTileWidth};
  }
};

// The block's own rows factored in a member's own scratch: their panel
// (B x B from column i0), b, pending steps and diagonal, and the pivot rows'
// panel quotients (kSteps x kSteps) and b(s) / d. Indexed from row i0.
struct BlockFactors {
  std::vector<double> rows = std::vector<double>(kSteps * kSteps);
  std::vector<double> b = std::vector<double>(kSteps);
  std::vector<PendingStep> pending = std::vector<PendingStep>(kSteps * kSteps);
  std::vector<int> counts = std::vector<int>(kSteps);
  std::vector<double> diagonal = std::vector<double>(kSteps);
  std::vector<double> panelQ = std::vector<double>(kSteps * kSteps);
  std::vector<double> panelQb = std::vector<double>(kSteps);
};

// Steps [i0, i1) on the block's own rows, read from the matrix into *f and
// factored there; the matrix is not written. Every member does it, with the
// same bits, so no member waits for another's. Returns false when a pivot is
// zero or NaN (an exchange may need the rows below).
bool FactorBlockRows(const Shared& sh, std::size_t i0, std::size_t i1, BlockFactors* f);

// After FactorBlockRows: rows [first, last) below the block, at most
// kOwnRows, take the block's steps on their panel columns. Rows are
// independent, so any member may take any group.
void PanelBelowBlock(Shared& sh, std::size_t i0, std::size_t i1, const BlockFactors& f,
                     std::size_t first, std::size_t last);

// The general panel, with exchanges: all members, one barrier per step.
// Returns true when rows were exchanged; member 0 then calls ApplyPermutation.
bool EliminatePanel(Shared& sh, ThreadTeam& team, int member, std::size_t i0, std::size_t i1,
                    std::vector<std::size_t>& perm, std::vector<double>& panelQ);
void ApplyPermutation(Shared& sh, const std::vector<std::size_t>& perm, std::size_t i0);

}  // namespace solve::block
