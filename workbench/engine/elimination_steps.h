// The solve taken apart into the steps a person would write down: for each
// column the pivot search, the exchange, the multipliers and [A | B] after
// the step; then back substitution term by term and X. The floating-point
// steps run the solver's own operations in the solver's own order, so their
// last matrix and X equal what EvaluateMatrix computes, bit for bit.
//
//   Result<SystemCopy> system = CopySystem(ws, n);
//   FloatSteps steps = ComputeSteps(system.value);
//   steps.steps[0].pivotRow;   // the row step 1 chose
//   steps.x;                   // matX after EvaluateMatrix
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "workbench/engine/status.h"
#include "workbench/engine/workspace.h"

namespace velna {

// Matrices of the steps are kept (and shown) up to this many unknowns; larger
// systems keep only pivots, exchanges and multipliers.
inline constexpr int kStepsGridLimit = 10;

// The leading n x n system of a workspace, copied so the steps can be worked
// out away from it (another thread, a later edit).
struct SystemCopy {
  int n = 0;
  std::vector<double> a;  // row-major n x n
  std::vector<double> b;
};

// Refuses, as EvaluateMatrix does, an n that is not whole or exceeds the
// workspace.
Result<SystemCopy> CopySystem(const EquationWorkspace& ws, double n);

// Shared between the thread that works out the steps and the one waiting
// for them: `done` counts rows updated out of `total`; setting `cancel`
// makes the computation give up at the next row.
struct StepsProgress {
  std::atomic<bool> cancel{false};
  std::atomic<std::int64_t> done{0};
  std::atomic<std::int64_t> total{0};
};

enum class StopKind {
  None,
  ZeroDivisor,         // a division by 0 (0 / 0 included)
  QuotientOverflow,    // a quotient beyond the largest double
  ProductOverflow,     // a product beyond the largest double
  DifferenceOverflow,  // a difference (or, in back substitution, a sum) beyond it
  Singular,            // exact arithmetic: no non-zero pivot
};

// Where a computation stopped. During elimination `step` is the column k and
// (row, col) the entry being formed, col == n + 1 meaning B(row); during back
// substitution `step` is 0 and `row` the unknown being computed.
struct StopPoint {
  StopKind kind = StopKind::None;
  int step = 0;
  int row = 0;
  int col = 0;
};

template <class Number>
struct PivotStep {
  int k = 0;
  int pivotRow = 0;                 // the row chosen, before the exchange
  Number pivot{};                   // A(pivotRow, k), the pivot
  std::vector<int> tiedRows;        // other rows from k down with the pivot's magnitude
  bool columnZero = false;          // column k is 0 from row k down
  int floatRow = 0;                 // exact steps: the floating-point solver's choice, 0 if none
  int ruleRow = 0;                  // exact steps: the largest exact magnitude, uppermost of equals
  std::vector<Number> candidates;   // A(i, k) for i = k..n as the search saw them (n <= grid limit)
  std::vector<Number> multipliers;  // A(i, k) / A(k, k) for i = k+1.. as far as they were formed
  // [A | B] after the step, n x (n + 1) row-major, with the entries below the
  // diagonal of finished columns as 0; kept up to kStepsGridLimit unknowns.
  std::vector<Number> after;
  std::vector<std::uint8_t> changed;  // 1 where `after` differs from before the step
};

template <class Number>
struct BackStep {
  int row = 0;                  // r: X(r) is computed here
  std::vector<Number> partial;  // s after each term j = r+1..n (kept up to the grid limit)
  Number sum{};                 // s
  Number b{};                   // B(r)
  Number difference{};          // B(r) - s
  Number divisor{};             // A(r, r)
  Number x{};                   // the quotient
  bool complete = false;        // every operation of the row was carried out
};

template <class Number>
struct StepsOf {
  int n = 0;
  std::vector<Number> start;  // [A | B] before the first step, n x (n + 1)
  std::vector<PivotStep<Number>> steps;
  // A and B as the elimination left them: what the solver's working copies
  // hold (entries below the diagonal included).
  std::vector<Number> finalA;  // n x n
  std::vector<Number> finalB;
  std::vector<BackStep<Number>> back;  // X(n) first
  std::vector<Number> x;               // X(1..n) at 0..n-1
  std::vector<std::uint8_t> known;     // 1 where x was computed
  StopPoint stop;
  bool ok = false;
  bool keepsGrids() const { return n <= kStepsGridLimit; }
};

struct FloatSteps : StepsOf<double> {
  // What the X box shows after this solve: the unknowns' lines, or the
  // solver's message when it fails.
  std::string resultText;
};

// The floating-point steps. With `progress`, returns early with `ok` false
// and `stop` None when cancelled (check progress->cancel).
FloatSteps ComputeSteps(const SystemCopy& system, StepsProgress* progress = nullptr);

}  // namespace velna
