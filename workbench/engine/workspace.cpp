#include "workbench/engine/workspace.h"

#include <algorithm>
#include <cmath>

namespace velna {

namespace {

std::string IndexText(int i) {
  return std::to_string(i);
}

// A count as read from a field: a whole number in 1..limit.
bool IsWholeIn(double count, int limit) {
  return count >= 1 && count <= limit && std::floor(count) == count;
}

}  // namespace

Matrix::Matrix(int rows, int cols)
    : rows_(rows),
      cols_(cols),
      values_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0) {}

double& Matrix::operator()(int i, int j) {
  if (!Contains(i, j)) {
    throw SubscriptError("Subscript out of range: (" + IndexText(i) + ", " + IndexText(j) + ")");
  }
  return values_[static_cast<std::size_t>(i - 1) * cols_ + (j - 1)];
}

double Matrix::operator()(int i, int j) const {
  return const_cast<Matrix&>(*this)(i, j);
}

Vector::Vector(int size) : values_(static_cast<std::size_t>(size), 0.0) {}

double& Vector::operator()(int i) {
  if (!Contains(i)) throw SubscriptError("Subscript out of range: (" + IndexText(i) + ")");
  return values_[static_cast<std::size_t>(i - 1)];
}

double Vector::operator()(int i) const {
  return const_cast<Vector&>(*this)(i);
}

void InitWorkspace(EquationWorkspace& ws) {
  ws.matA = Matrix(2, 2);
  ws.matB = Vector(2);
  ws.matX = Vector(2);
  ws.workA = Matrix(2, 2);
  ws.workB = Vector(2);
  ws.prevNumOfRow = 0;
  ws.isDirty = 0;
}

Status CheckSize(double count, const std::string& what) {
  if (IsWholeIn(count, kMaxWorkspaceSize)) return Status::Ok();
  return Status::Error(what + " must be a whole number from 1 to " +
                       std::to_string(kMaxWorkspaceSize) + ".");
}

Status SnapshotMatrixA(EquationWorkspace& ws, double rows, double cols) {
  // The counts come from the fields; a count beyond the extents would read
  // outside matA, so it is refused before anything is copied.
  if (!IsWholeIn(rows, ws.matA.rows()) || !IsWholeIn(cols, ws.matA.cols())) {
    return Status::Error("The snapshot size does not fit the workspace.");
  }
  const int r = static_cast<int>(rows);
  const int c = static_cast<int>(cols);
  for (int i = 1; i <= r; ++i) {
    for (int j = 1; j <= c; ++j) ws.workA(i, j) = ws.matA(i, j);
  }
  ws.prevNumOfRow = static_cast<std::int16_t>(r);
  return Status::Ok();
}

Status ResizeWorkspace(EquationWorkspace& ws, double rows, double cols) {
  if (Status s = CheckSize(rows, "Number of rows"); !s.ok) return s;
  if (Status s = CheckSize(cols, "Number of columns"); !s.ok) return s;
  const int r = static_cast<int>(rows);
  const int c = static_cast<int>(cols);

  ws.matA = Matrix(r, c);
  const int keep = r < ws.prevNumOfRow ? r : ws.prevNumOfRow;
  // The square of side keep is restored in both directions. For a square
  // system it lies inside both arrays; the bounds only matter if rows and
  // columns ever differ, where the plain loop would leave an array.
  const int keepRows = std::min({keep, r, ws.workA.rows()});
  const int keepCols = std::min({keep, c, ws.workA.cols()});
  for (int i = 1; i <= keepRows; ++i) {
    for (int j = 1; j <= keepCols; ++j) ws.matA(i, j) = ws.workA(i, j);
  }
  ws.workA = Matrix(r, c);
  ws.workB.Resize(r);
  ws.matB.Resize(r);
  ws.matX = Vector(r);
  for (int i = 1; i <= keepRows; ++i) {
    for (int j = 1; j <= keepCols; ++j) ws.workA(i, j) = ws.matA(i, j);
  }
  ws.prevNumOfRow = static_cast<std::int16_t>(r);
  return Status::Ok();
}

}  // namespace velna
