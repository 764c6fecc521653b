// Reads the first `count` numbers of an open regular file in parallel:
// bounded chunks are read with pread, cut at white space, and the pieces
// parsed at once by the number rules of number_syntax.h. The descriptor's
// own offset is left alone.
//
//   std::vector<double> out(n * n);
//   if (solve::ReadNumbersFast(fd, out.data(), out.size(), {}, {}) ==
//       solve::FastRead::kDone) { /* out holds the numbers */ }
//
// White space always ends a run, so a piece that starts after white space
// reads exactly what the sequential scanner reads there. Only the clean case
// is handled here: when the file ends, holds a malformed number before
// `count`, fails to read or has a word longer than a chunk, the answer is
// kSequentialNeeded and the caller reads sequentially, which gives the exact
// numbers, stop and position.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace solve {

enum class FastRead { kDone, kSequentialNeeded, kCancelled };

struct FastReadOptions {
  int threads = 0;  // 0: every hardware thread
  // Chunks aim at a 25th of the expected file, within these bounds; the
  // buffer is at most maxChunk bytes (or the file's size) plus the word
  // carried between chunks.
  std::size_t minChunk = 1024;
  std::size_t maxChunk = std::size_t{32} << 20;
  // Files and chunks below this are read and parsed by one member: waking a
  // team costs more. Tests set it low to split tiny inputs between members.
  std::size_t splitBytes = std::size_t{1} << 18;
};

// progress gets the fraction of `count` read after each chunk; false cancels.
FastRead ReadNumbersFast(int fd, double* out, std::size_t count, const FastReadOptions& options,
                         const std::function<bool(double fraction)>& progress);

// The same on the file at `path`, opened for the call; a file that cannot be
// opened is kSequentialNeeded.
FastRead ReadNumbersFast(const std::string& path, double* out, std::size_t count,
                         const FastReadOptions& options,
                         const std::function<bool(double fraction)>& progress);

}  // namespace solve
