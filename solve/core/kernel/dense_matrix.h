// DenseMatrix: a rows x cols block of doubles, row-major, owned by the object.
//
//   solve::DenseMatrix a(3, 3);  // starts as the identity
//   a.Set(0, 2, 4.5);
//   double v = a.Get(0, 2);      // 4.5
//   solve::DenseMatrix copy(a);  // deep copy: its own block
//   solve::DenseMatrix raw(3, 3, solve::DenseMatrix::Unset{});  // to be filled
//
// Indices count from 0 and are not checked; callers keep 0 <= i < Rows() and
// 0 <= j < Cols(). Allocation failure throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace solve {

// Matrices of at least this many bytes live on 2 MB pages where the system
// offers them.
inline constexpr std::size_t kLargePagesFrom = std::size_t{8} << 20;

class DenseMatrix {
 public:
  // Fills the identity pattern: 1.0 where i == j, 0.0 elsewhere.
  DenseMatrix(std::int32_t rows, std::int32_t cols);
  // Leaves the entries unset, for a matrix about to be written whole (a file
  // read into it, a copy): filling 800 MB first would be a pass for nothing.
  struct Unset {};
  DenseMatrix(std::int32_t rows, std::int32_t cols, Unset);
  DenseMatrix(const DenseMatrix& other);
  // Leaves `other` as a valid 0 x 0 matrix.
  DenseMatrix(DenseMatrix&& other) noexcept;
  // The shape is fixed at construction, so there is no assignment.
  DenseMatrix& operator=(const DenseMatrix&) = delete;
  DenseMatrix& operator=(DenseMatrix&&) = delete;
  ~DenseMatrix();

  double Get(std::int32_t i, std::int32_t j) const {
    return data[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
                static_cast<std::size_t>(j)];
  }
  void Set(std::int32_t i, std::int32_t j, double value) {
    data[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
         static_cast<std::size_t>(j)] = value;
  }

  std::int32_t Rows() const { return rows; }
  std::int32_t Cols() const { return cols; }
  // The raw row-major block, for kernels that walk rows directly.
  double* Data() { return data; }
  const double* Data() const { return data; }

 private:
  double* data;
  std::int32_t rows;
  std::int32_t cols;
};

// Has the system back every page of these matrices now, on up to `threads`
// threads (0: all), each member taking whole 2 MB stretches. A fresh page
// costs a fault wherever it is first written; inside a parallel pass that
// fault stalls every member writing near it. Entries keep their values.
// Matrices too small for 2 MB pages are left alone.
void TouchPages(std::initializer_list<DenseMatrix*> matrices, int threads = 0);

// Copies every entry of `from` into `to`, a matrix of the same shape; large
// ones on up to `threads` threads (0: all), each member a stretch of them.
void CopyEntries(const DenseMatrix& from, DenseMatrix& to, int threads = 0);

}  // namespace solve
