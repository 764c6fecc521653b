// The equation workspace: A, B, X of [A][X]=[B], the snapshots workA/workB,
// prevNumOfRow and isDirty. Indices count from 1; an index outside the
// current extents throws SubscriptError (never touches memory outside).
//
//   velna::EquationWorkspace ws;
//   velna::InitWorkspace(ws);                 // 2 x 2, all zero
//   ws.matA(1, 2) = 4.5;
//   velna::SnapshotMatrixA(ws, 2, 2);         // when a size field gets focus
//   velna::Status s = velna::ResizeWorkspace(ws, 3, 3);  // keeps A(1..2, 1..2)
//   if (!ws.matA.Contains(4, 1)) { /* outside: ws.matA(4, 1) would throw */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "workbench/engine/status.h"

namespace velna {

// Sizes the workspace accepts: whole numbers 1..kMaxWorkspaceSize.
inline constexpr int kMaxWorkspaceSize = 1000;

// The subscript error of an out-of-range element access.
class SubscriptError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// Rows x cols doubles, row-major and contiguous, indexed from 1.
class Matrix {
 public:
  Matrix() = default;
  Matrix(int rows, int cols);  // all entries 0

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool Contains(int i, int j) const { return i >= 1 && i <= rows_ && j >= 1 && j <= cols_; }

  // Checked element access; throws SubscriptError outside the extents.
  double& operator()(int i, int j);
  double operator()(int i, int j) const;

  // Raw storage for kernels: element (i, j) is data()[(i-1)*cols() + (j-1)].
  double* data() { return values_.data(); }
  const double* data() const { return values_.data(); }

 private:
  int rows_ = 0;
  int cols_ = 0;
  std::vector<double> values_;
};

// A column of doubles indexed from 1.
class Vector {
 public:
  Vector() = default;
  explicit Vector(int size);  // all entries 0

  int size() const { return static_cast<int>(values_.size()); }
  bool Contains(int i) const { return i >= 1 && i <= size(); }

  // Checked element access; throws SubscriptError outside the extent.
  double& operator()(int i);
  double operator()(int i) const;

  // Keeps entries 1..min(old size, size); new entries are 0.
  void Resize(int size) { values_.resize(static_cast<std::size_t>(size), 0.0); }

  double* data() { return values_.data(); }
  const double* data() const { return values_.data(); }

 private:
  std::vector<double> values_;
};

struct EquationWorkspace {
  Matrix matA;
  Vector matB;
  Vector matX;
  Matrix workA;                   // same extents as matA
  Vector workB;                   // same extent as matB
  std::int16_t prevNumOfRow = 0;  // row count of the last snapshot into workA
  std::int16_t isDirty = 0;       // 1 when edited since the last save

  int rows() const { return matA.rows(); }
  int cols() const { return matA.cols(); }
};

// 2 x 2 all-zero A and workA, two zero entries in B, X and workB,
// prevNumOfRow = 0, isDirty = 0.
void InitWorkspace(EquationWorkspace& ws);

// Error unless `count` is a whole number in 1..kMaxWorkspaceSize. `what`
// names the count in the message ("Number of rows").
Status CheckSize(double count, const std::string& what);

// Copies matA into workA for rows 1..rows, columns 1..cols and sets
// prevNumOfRow to rows. Refuses (changing nothing) counts that are not whole
// or lie outside the current extents.
Status SnapshotMatrixA(EquationWorkspace& ws, double rows, double cols);

// Re-dimensions to rows x cols keeping the square of side
// keep = min(rows, prevNumOfRow) of A (from workA), the leading entries of B
// and workB; X becomes all 0, workA equals matA, prevNumOfRow = rows. Running
// it twice with the same counts changes nothing. Refuses (changing nothing)
// counts that CheckSize rejects.
Status ResizeWorkspace(EquationWorkspace& ws, double rows, double cols);

}  // namespace velna
