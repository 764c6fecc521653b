/*
 * Solves [A | B] by elimination with row exchanges and back substitution, and records the
 * intermediate results on the way. CopySystem checks n and packs the leading block; ComputeSteps
 * works on its own copies of that, adding one PivotStep per column and then one BackStep per
 * unknown. The first zero divisor or non-finite result goes into `stop`, which ends the loops. The
 * order of the operations must stay as it is, since another order could round differently and part
 * the results from the solver's.
 */
#include "workbench/engine/elimination_steps.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "workbench/engine/solver.h"

namespace velna {

Result<SystemCopy> CopySystem(const EquationWorkspace& ws, double n) {
  Result<SystemCopy> result;
  const int size = ws.rows() < ws.cols() ? ws.rows() : ws.cols();
  // The negated form also refuses NaN. B must cover the whole square part of A, even when n is
  // smaller.
  if (!(n >= 1 && n <= size && std::floor(n) == n) || ws.matB.size() < size) {
    result.status =
        Status::Error("The number of rows must be a whole number from 1 to the workspace size.");
    return result;
  }
  const int count = static_cast<int>(n);
  SystemCopy& s = result.value;
  s.n = count;
  s.a.resize(static_cast<std::size_t>(count) * count);
  s.b.resize(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    // The copy is packed with n entries per row, whatever the width of the workspace.
    for (int j = 1; j <= count; ++j) s.a[(i - 1) * count + (j - 1)] = ws.matA(i, j);
    s.b[i - 1] = ws.matB(i);
  }
  return result;
}

namespace {

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to itself when the bits match.
bool SameBits(double x, double y) {
  return std::memcmp(&x, &y, sizeof x) == 0;
}

// The shown [A | B]: the working values, with the entries below the diagonal
// of finished columns as 0 (the solver never reads them again). `doneK` is
// the last finished column; in column doneK + 1 rows up to `doneRows` are
// finished too.
std::vector<double> Shown(const std::vector<double>& a, const std::vector<double>& b, int n,
                          int doneK, int doneRows) {
  std::vector<double> out(static_cast<std::size_t>(n) * (n + 1));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      // With doneK = 0 and doneRows = 2, entry (2, 1) is shown as 0 while (3, 1), not yet worked
      // on, keeps its value.
      const bool eliminated = j < i && (j <= doneK || (j == doneK + 1 && i <= doneRows));
      out[(i - 1) * (n + 1) + (j - 1)] = eliminated ? 0.0 : a[(i - 1) * n + (j - 1)];
    }
    out[(i - 1) * (n + 1) + n] = b[i - 1];
  }
  return out;
}

}  // namespace

FloatSteps ComputeSteps(const SystemCopy& system, StepsProgress* progress) {
  FloatSteps out;
  const int n = system.n;
  out.n = n;
  std::vector<double> a = system.a, b = system.b;
  // A and B take indices from 1 and return references, so swaps and updates through them change
  // the working copies.
  const auto A = [&](int i, int j) -> double& { return a[(i - 1) * n + (j - 1)]; };
  const auto B = [&](int i) -> double& { return b[i - 1]; };
  const auto finite = [](double v) { return std::isfinite(v); };
  const bool grids = out.keepsGrids();
  // One unit per row updated and one per unknown: for n = 3 that is 2 + 1 rows and 3 unknowns, 6
  // in total.
  if (progress) progress->total = static_cast<std::int64_t>(n) * (n - 1) / 2 + n;
  // Called once after each row. It counts the row before looking at `cancel`, so a cancelled run
  // still counts the row it has just done.
  const auto cancelled = [&] {
    if (!progress) return false;
    progress->done.fetch_add(1, std::memory_order_relaxed);
    return progress->cancel.load(std::memory_order_relaxed);
  };
  out.start = Shown(a, b, n, 0, 0);
  out.x.assign(n, 0.0);
  out.known.assign(n, 0);
  std::vector<double> shown = out.start;

  const auto stopAt = [&](StopKind kind, int step, int row, int col) {
    out.stop = {kind, step, row, col};
  };

  for (int k = 1; k <= n - 1 && out.stop.kind == StopKind::None; ++k) {
    PivotStep<double>& st = out.steps.emplace_back();
    st.k = k;
    int p = k;
    double max = std::fabs(A(k, k));
    for (int i = k + 1; i <= n; ++i) {
      // Strictly greater, so the uppermost of equal magnitudes wins and a tie with the diagonal
      // causes no exchange.
      if (std::fabs(A(i, k)) > max) {
        max = std::fabs(A(i, k));
        p = i;
      }
    }
    st.pivotRow = p;
    st.pivot = A(p, k);
    st.columnZero = max == 0;
    // Taken before the exchange, so the entries are in the order the search met them.
    if (grids)
      for (int i = k; i <= n; ++i) st.candidates.push_back(A(i, k));
    // Rows above p are smaller than the maximum, so a tie can only lie below it.
    if (!st.columnZero)
      for (int i = p + 1; i <= n; ++i)
        if (std::fabs(A(i, k)) == max) st.tiedRows.push_back(i);
    if (p != k) {
      // Columns left of k are finished and stay where they are; finalA therefore keeps their old
      // values in unexchanged order.
      for (int j = k; j <= n; ++j) std::swap(A(p, j), A(k, j));
      std::swap(B(p), B(k));
    }

    int doneRows = k;
    for (int i = k + 1; i <= n && out.stop.kind == StopKind::None; ++i) {
      // Column n + 1 stands for B(i). A(i, k) itself is never overwritten, so the quotient comes
      // out the same for each j.
      for (int j = k + 1; j <= n + 1; ++j) {
        double& target = j <= n ? A(i, j) : B(i);
        const double pivotRowValue = j <= n ? A(k, j) : B(k);
        if (A(k, k) == 0) {
          stopAt(StopKind::ZeroDivisor, k, i, j);
          break;
        }
        const double q = A(i, k) / A(k, k);
        if (!finite(q)) {
          stopAt(StopKind::QuotientOverflow, k, i, j);
          break;
        }
        // Kept once per row, as soon as it is formed, so it is there even if a later product
        // overflows.
        if (j == k + 1) st.multipliers.push_back(q);
        const double product = q * pivotRowValue;
        if (!finite(product)) {
          stopAt(StopKind::ProductOverflow, k, i, j);
          break;
        }
        const double value = target - product;
        if (!finite(value)) {
          stopAt(StopKind::DifferenceOverflow, k, i, j);
          break;
        }
        target = value;
      }
      // A row that was broken off does not count, and its entry in column k is shown as it is, not
      // as 0.
      if (out.stop.kind == StopKind::None) doneRows = i;
      if (cancelled()) return out;
    }
    if (grids) {
      // Column k counts as finished only down to doneRows, which is n after a full step.
      std::vector<double> next = Shown(a, b, n, k - 1, doneRows);
      st.changed.resize(next.size());
      for (std::size_t e = 0; e < next.size(); ++e) st.changed[e] = !SameBits(next[e], shown[e]);
      st.after = next;
      shown = std::move(next);
    }
  }
  out.finalA = a;
  out.finalB = b;
  if (out.stop.kind != StopKind::None) {
    out.resultText = std::string(kCantEvaluateMessage);
    return out;
  }

  // Back substitution, X(n) first; X(n) keeps its quotient even when it is
  // the fault, as matX does.
  {
    BackStep<double>& bs = out.back.emplace_back();
    bs.row = n;
    bs.b = bs.difference = B(n);
    bs.divisor = A(n, n);
    // Divided before the divisor is tested: 5 / 0 gives an infinity, which stays in x and is
    // marked known.
    bs.x = out.x[n - 1] = B(n) / A(n, n);
    out.known[n - 1] = 1;
    // The zero test comes first, so 5 / 0 is reported as a zero divisor and not as an overflow.
    if (A(n, n) == 0)
      stopAt(StopKind::ZeroDivisor, 0, n, 0);
    else if (!finite(bs.x))
      stopAt(StopKind::QuotientOverflow, 0, n, 0);
    else
      bs.complete = true;
    if (cancelled()) return out;
  }
  for (int r = n - 1; r >= 1 && out.stop.kind == StopKind::None; --r) {
    BackStep<double>& bs = out.back.emplace_back();
    bs.row = r;
    bs.b = B(r);
    bs.divisor = A(r, r);
    double s = 0;
    bool faulted = false;
    for (int j = r + 1; j <= n && !faulted; ++j) {
      const double product = out.x[j - 1] * A(r, j);
      if (!finite(product)) {
        stopAt(StopKind::ProductOverflow, 0, r, j);
        faulted = true;
        break;
      }
      // The terms are added from j = r + 1 upwards and subtracted from B(r) in one go; subtracting
      // them singly could round differently.
      s = s + product;
      if (grids) bs.partial.push_back(s);
      if (!finite(s)) {
        stopAt(StopKind::DifferenceOverflow, 0, r, j);
        faulted = true;
      }
    }
    bs.sum = s;
    if (!faulted) {
      bs.difference = B(r) - s;
      if (!finite(bs.difference)) {
        stopAt(StopKind::DifferenceOverflow, 0, r, 0);
      } else if (A(r, r) == 0) {
        stopAt(StopKind::ZeroDivisor, 0, r, 0);
      } else {
        bs.x = bs.difference / A(r, r);
        if (!finite(bs.x)) {
          stopAt(StopKind::QuotientOverflow, 0, r, 0);
        } else {
          // Stored only when finite. For a row that fails, unlike X(n), x stays 0 and `known`
          // stays 0.
          out.x[r - 1] = bs.x;
          out.known[r - 1] = 1;
          bs.complete = true;
        }
      }
    }
    if (cancelled()) return out;
  }
  out.ok = out.stop.kind == StopKind::None;
  if (out.ok) {
    Vector x(n);
    for (int i = 1; i <= n; ++i) x(i) = out.x[i - 1];
    out.resultText = ResultText(x, n);
  } else {
    out.resultText = std::string(kCantEvaluateMessage);
  }
  return out;
}

}  // namespace velna
