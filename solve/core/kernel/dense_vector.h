// DenseVector: a block of `length` doubles owned by the object.
//
//   solve::DenseVector b(3);     // 0.0, 0.0, 0.0
//   b.Set(1, 2.5);
//   solve::DenseVector x(3);
//   x.Assign(b);                 // copies into x's own block
//
// Indices count from 0 and are not checked; callers keep 0 <= i < Length().
// Allocation failure throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>

namespace solve {

class DenseVector {
 public:
  // Every element starts as 0.0.
  explicit DenseVector(std::int32_t length);
  DenseVector(const DenseVector& other);
  // Leaves `other` as a valid empty vector.
  DenseVector(DenseVector&& other) noexcept;
  DenseVector& operator=(const DenseVector&) = delete;
  DenseVector& operator=(DenseVector&&) = delete;
  ~DenseVector();

  // Copies `other` into this vector's existing block and takes its length.
  // A longer source is cut to this vector's length, never written past it.
  DenseVector& Assign(const DenseVector& other);

  double Get(std::int32_t i) const { return data[static_cast<std::size_t>(i)]; }
  void Set(std::int32_t i, double value) { data[static_cast<std::size_t>(i)] = value; }

  std::int32_t Length() const { return length; }
  double* Data() { return data; }
  const double* Data() const { return data; }

 private:
  double* data;
  std::int32_t length;
};

}  // namespace solve
