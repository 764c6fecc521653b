/*
 * Checks how the dense matrix and vector hold their memory: first values, row-major layout, deep
 * copies, moves, assignment that keeps the block, and refusal of impossible sizes. Shapes fall on
 * both sides of the 8 MB limit where the matrix changes its way of allocating and freeing. The two
 * threaded helpers run at several thread counts and are compared byte for byte, since splitting
 * the work must not show in the entries. Each test builds its own objects, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"

namespace solve {
namespace {

TEST(DenseMatrixTest, StartsAsIdentityPatternForEveryShape) {
  // 2 x 4 and 4 x 2 have columns or rows past the diagonal, which must be all zeros; 0 x 3 holds
  // no entries yet still reports 3 columns.
  const std::pair<int, int> shapes[] = {{0, 0}, {1, 1}, {3, 3}, {2, 4}, {4, 2}, {0, 3}};
  for (auto [rows, cols] : shapes) {
    SCOPED_TRACE(testing::Message() << rows << " x " << cols);
    DenseMatrix a(rows, cols);
    EXPECT_EQ(a.Rows(), rows);
    EXPECT_EQ(a.Cols(), cols);
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j) EXPECT_EQ(a.Get(i, j), i == j ? 1.0 : 0.0) << i << "," << j;
    }
  }
}

TEST(DenseMatrixTest, ElementsAreRowMajor) {
  DenseMatrix a(2, 3);
  a.Set(1, 0, 7.0);
  // Entry (1, 0) sits at 1 * 3 + 0 = 3; column-major storage would put it at 1.
  EXPECT_EQ(a.Data()[3], 7.0);
}

TEST(DenseVectorTest, StartsAsZeros) {
  for (int length : {0, 1, 5}) {
    DenseVector v(length);
    EXPECT_EQ(v.Length(), length);
    for (int i = 0; i < length; ++i) EXPECT_EQ(v.Get(i), 0.0);
  }
}

TEST(DenseMatrixTest, CopyIsIndependentOfItsSource) {
  auto source = std::make_unique<DenseMatrix>(2, 2);
  source->Set(0, 1, 5.0);
  DenseMatrix copy(*source);
  EXPECT_NE(copy.Data(), source->Data());
  copy.Set(0, 1, 9.0);
  EXPECT_EQ(source->Get(0, 1), 5.0);
  // Frees the source's block while the copy lives on, so a shared block would be read after its
  // release below.
  source.reset();
  EXPECT_EQ(copy.Get(0, 1), 9.0);
  EXPECT_EQ(copy.Get(1, 1), 1.0);
}

TEST(DenseVectorTest, CopyIsIndependentOfItsSource) {
  auto source = std::make_unique<DenseVector>(3);
  source->Set(2, -1.5);
  DenseVector copy(*source);
  EXPECT_NE(copy.Data(), source->Data());
  copy.Set(2, 4.0);
  EXPECT_EQ(source->Get(2), -1.5);
  source.reset();
  EXPECT_EQ(copy.Get(2), 4.0);
}

TEST(DenseVectorTest, AssignOfEqualLengthKeepsTheTargetBlock) {
  DenseVector source(3);
  for (int i = 0; i < 3; ++i) source.Set(i, i + 0.5);
  DenseVector target(3);
  const double* block = target.Data();
  target.Assign(source);
  // Assign copies into the existing block, so a pointer taken from Data() earlier stays good.
  EXPECT_EQ(target.Data(), block);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(target.Get(i), i + 0.5);
}

// Run under the sanitizer build: a write past the 2-element block would be
// reported there.
TEST(DenseVectorTest, AssignNeverWritesPastAShorterTarget) {
  DenseVector longer(5);
  for (int i = 0; i < 5; ++i) longer.Set(i, i + 1.0);
  DenseVector target(2);
  target.Assign(longer);
  EXPECT_EQ(target.Length(), 2);
  EXPECT_EQ(target.Get(0), 1.0);
  EXPECT_EQ(target.Get(1), 2.0);

  DenseVector shorter(1);
  shorter.Set(0, 8.0);
  DenseVector wide(4);
  wide.Assign(shorter);
  EXPECT_EQ(wide.Length(), 1);
  EXPECT_EQ(wide.Get(0), 8.0);
  // The block did not grow back: a later longer source is still cut.
  wide.Assign(longer);
  // The limit is the current length, not the 4 elements first allocated: min(5, 1) = 1.
  EXPECT_EQ(wide.Length(), 1);
}

TEST(DenseTest, MovedFromObjectsAreValidAndEmpty) {
  DenseMatrix a(2, 2);
  DenseMatrix b(std::move(a));
  EXPECT_EQ(a.Rows(), 0);
  EXPECT_EQ(b.Get(1, 1), 1.0);
  DenseVector v(2);
  DenseVector w(std::move(v));
  EXPECT_EQ(v.Length(), 0);
  EXPECT_EQ(w.Length(), 2);
}

// Blocks from 8 MB on come from a page-aligned allocation of their own; it
// must hold, copy, move and free like the small ones (ASan checks the frees).
TEST(DenseMatrixTest, LargeBlocksBehaveAsSmallOnes) {
  // 1023 x 1024 is 8,380,416 bytes, 8192 short of the limit; 1024 x 1024 meets it exactly; 1500 x
  // 1100 is 13,200,000 bytes, rounded up to seven 2 MB pages.
  const std::pair<int, int> shapes[] = {{1023, 1024}, {1024, 1024}, {1500, 1100}};
  for (auto [rows, cols] : shapes) {
    SCOPED_TRACE(testing::Message() << rows << " x " << cols);
    auto source = std::make_unique<DenseMatrix>(rows, cols);
    // The last row has a diagonal entry only when rows <= cols; for 1500 x 1100 this reads (1499,
    // 0), which must be 0.0.
    EXPECT_EQ(source->Get(rows - 1, rows - 1 < cols ? rows - 1 : 0), rows - 1 < cols ? 1.0 : 0.0);
    EXPECT_EQ(source->Get(rows - 1, cols - 1), rows == cols ? 1.0 : 0.0);
    source->Set(rows - 1, cols - 1, 7.0);
    DenseMatrix copy(*source);
    source.reset();
    EXPECT_EQ(copy.Get(rows - 1, cols - 1), 7.0);
    EXPECT_EQ(copy.Get(0, 0), 1.0);
    // The moved-from matrix is left with a null block and a count of 0, so its destructor takes
    // the small branch, where delete[] of null does nothing.
    DenseMatrix moved(std::move(copy));
    EXPECT_EQ(moved.Get(rows - 1, cols - 1), 7.0);
  }
}

// Touching pages changes no entry of any matrix, wherever the members' 2 MB
// stretches fall: small matrices (left alone), large ones of odd sizes, more
// members than stretches.
TEST(DenseMatrixTest, TouchPagesKeepsEveryEntry) {
  // The two large shapes give 4 and 5 stretches, the fifth only 736,992 bytes long, so at 40
  // threads the team is cut to 9 members.
  const std::pair<int, int> shapes[] = {{300, 300}, {1024, 1024}, {1100, 1037}, {2, 3}};
  std::vector<std::unique_ptr<DenseMatrix>> matrices;
  std::vector<std::vector<double>> before;
  std::uint64_t state = 1;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The top 53 bits scaled by 2^-53 lie in [0, 1), so values fall in [-0.5, 0.5) and repeat on
    // every run.
    return static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
  };
  for (auto [rows, cols] : shapes) {
    matrices.push_back(std::make_unique<DenseMatrix>(rows, cols, DenseMatrix::Unset{}));
    double* data = matrices.back()->Data();
    for (std::size_t k = 0; k < static_cast<std::size_t>(rows) * cols; ++k) data[k] = next();
    before.emplace_back(data, data + static_cast<std::size_t>(rows) * cols);
  }
  for (int threads : {1, 2, 7, 40}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    TouchPages({matrices[0].get(), matrices[1].get(), matrices[2].get(), matrices[3].get()},
               threads);
    for (std::size_t m = 0; m < matrices.size(); ++m)
      EXPECT_EQ(
          std::memcmp(matrices[m]->Data(), before[m].data(), before[m].size() * sizeof(double)), 0)
          << "matrix " << m;
  }
}

// Every entry's bits, NaN included, for empty, small and large shapes (the
// large ones split among the members) at several thread counts.
TEST(DenseMatrixTest, CopyEntriesCopiesEveryEntry) {
  const std::pair<int, int> shapes[] = {{0, 0}, {3, 5}, {1024, 1024}, {1100, 1037}};
  for (auto [rows, cols] : shapes) {
    DenseMatrix from(rows, cols, DenseMatrix::Unset{});
    const std::size_t count = static_cast<std::size_t>(rows) * cols;
    for (std::size_t k = 0; k < count; ++k) from.Data()[k] = static_cast<double>(k) * 0.37 - 1e5;
    // NaN never equals itself, so only a byte comparison can check it; the guard keeps the empty
    // shape from indexing before its block.
    if (count > 0) from.Data()[count - 1] = std::numeric_limits<double>::quiet_NaN();
    for (int threads : {1, 2, 7}) {
      SCOPED_TRACE(testing::Message() << rows << " x " << cols << ", threads " << threads);
      // Starts as the identity, whose 0.0 and 1.0 match none of the source values, so an entry
      // left uncopied shows.
      DenseMatrix to(rows, cols);
      CopyEntries(from, to, threads);
      EXPECT_EQ(std::memcmp(to.Data(), from.Data(), count * sizeof(double)), 0);
    }
  }
}

TEST(DenseTest, ImpossibleSizeThrowsBadAlloc) {
  // About 4.6e18 entries pass SIZE_MAX / 8, so the count check throws before the byte size can
  // wrap around.
  EXPECT_THROW(DenseMatrix(INT_MAX, INT_MAX), std::bad_alloc);
  // -1 converts to SIZE_MAX elements; new[] then throws std::bad_array_new_length, which derives
  // from std::bad_alloc.
  EXPECT_THROW(DenseVector(-1), std::bad_alloc);
}

}  // namespace
}  // namespace solve
