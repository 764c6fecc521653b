#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "solve/core/base/thread_team.h"

namespace solve {
namespace {

// Negative sizes become huge counts, so new[] throws instead of allocating.
std::size_t Count(std::int32_t a, std::int32_t b) {
  return static_cast<std::size_t>(a) * static_cast<std::size_t>(b);
}

// Large matrices live on 2 MB pages where the system offers them: a 10000 x
// 10000 matrix is 800 MB, and faulting it in 4 KB at a time costs a second.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeFrom = kLargePagesFrom;

double* AllocateMatrix(std::size_t count) {
  if (count > SIZE_MAX / sizeof(double)) throw std::bad_alloc();
  const std::size_t bytes = count * sizeof(double);
  if (bytes < kHugeFrom) return new double[count];
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = ::operator new (rounded, std::align_val_t{kHugePage});
  ::madvise(block, rounded, MADV_HUGEPAGE);  // a hint: without it, small pages
  return static_cast<double*>(block);
}

void FreeMatrix(double* data, std::size_t count) {
  if (count * sizeof(double) < kHugeFrom) {
    delete[] data;
  } else {
    ::operator delete (data, std::align_val_t{kHugePage});
  }
}

}  // namespace

void TouchPages(std::initializer_list<DenseMatrix*> matrices, int threads) {
  struct Stretch {
    char* begin;
    std::size_t bytes;
  };
  // A matrix on 2 MB pages starts on a page boundary, so its stretches are
  // its pages; smaller ones fault fast enough.
  std::vector<Stretch> stretches;
  for (DenseMatrix* m : matrices) {
    const std::size_t bytes = Count(m->Rows(), m->Cols()) * sizeof(double);
    if (bytes < kHugeFrom) continue;
    char* data = reinterpret_cast<char*>(m->Data());
    for (std::size_t at = 0; at < bytes; at += kHugePage)
      stretches.push_back({data + at, std::min(kHugePage, bytes - at)});
  }
  if (stretches.empty()) return;
  const std::size_t count = stretches.size();
  const int members =
      static_cast<int>(std::min(count, static_cast<std::size_t>(ResolveThreadCount(threads))));
  ThreadTeam team(members);
  team.Run([&](int member) {
    // Whole stretches per member, so no two members fault one 2 MB page.
    for (std::size_t k = count * static_cast<std::size_t>(member) / members;
         k < count * static_cast<std::size_t>(member + 1) / members; ++k) {
      // Every 4 KB, as a write that changes nothing: without 2 MB pages
      // each 4 KB page faults on its own.
      for (std::size_t at = 0; at < stretches[k].bytes; at += 4096)
        std::atomic_ref<char>(stretches[k].begin[at]).fetch_or(0, std::memory_order_relaxed);
    }
  });
}

void CopyEntries(const DenseMatrix& from, DenseMatrix& to, int threads) {
  const std::size_t count = Count(from.Rows(), from.Cols());
  if (count == 0) return;
  const std::size_t bytes = count * sizeof(double);
  // Below 2 MB pages one thread copies faster than a team starts.
  const int members =
      bytes < kHugeFrom
          ? 1
          : static_cast<int>(std::min<std::size_t>(
                bytes / kHugePage, static_cast<std::size_t>(ResolveThreadCount(threads))));
  ThreadTeam team(members);
  team.Run([&](int member) {
    const std::size_t first = count * static_cast<std::size_t>(member) / members;
    const std::size_t last = count * static_cast<std::size_t>(member + 1) / members;
    std::memcpy(to.Data() + first, from.Data() + first, (last - first) * sizeof(double));
  });
}

DenseMatrix::DenseMatrix(std::int32_t rows, std::int32_t cols)
    : data(AllocateMatrix(Count(rows, cols))), rows(rows), cols(cols) {
  for (std::int32_t i = 0; i < rows; ++i) {
    for (std::int32_t j = 0; j < cols; ++j) {
      Set(i, j, i == j ? 1.0 : 0.0);
    }
  }
}

DenseMatrix::DenseMatrix(std::int32_t rows, std::int32_t cols, Unset)
    : data(AllocateMatrix(Count(rows, cols))), rows(rows), cols(cols) {}

DenseMatrix::DenseMatrix(const DenseMatrix& other)
    : data(AllocateMatrix(Count(other.rows, other.cols))), rows(other.rows), cols(other.cols) {
  const std::size_t count = Count(rows, cols);
  for (std::size_t k = 0; k < count; ++k) data[k] = other.data[k];
}

DenseMatrix::DenseMatrix(DenseMatrix&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      rows(std::exchange(other.rows, 0)),
      cols(std::exchange(other.cols, 0)) {}

DenseMatrix::~DenseMatrix() {
  FreeMatrix(data, Count(rows, cols));
}

DenseVector::DenseVector(std::int32_t length) : data(new double[Count(length, 1)]), length(length) {
  for (std::int32_t i = 0; i < length; ++i) data[i] = 0.0;
}

DenseVector::DenseVector(const DenseVector& other)
    : data(new double[Count(other.length, 1)]), length(other.length) {
  for (std::int32_t i = 0; i < length; ++i) data[i] = other.data[i];
}

DenseVector::DenseVector(DenseVector&& other) noexcept
    : data(std::exchange(other.data, nullptr)), length(std::exchange(other.length, 0)) {}

DenseVector::~DenseVector() {
  delete[] data;
}

DenseVector& DenseVector::Assign(const DenseVector& other) {
  // The block never grows, so a longer source keeps only what fits; a
  // shorter one shrinks the visible length and leaves the rest unused.
  const std::int32_t count = other.length < length ? other.length : length;
  for (std::int32_t i = 0; i < count; ++i) data[i] = other.data[i];
  length = count;
  return *this;
}

}  // namespace solve
