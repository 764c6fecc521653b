// Reads the first `count` numbers of an open regular file in parallel: the
// members take pieces of the file in turn, read each with pread and parse
// the words that start in it by the number rules of number_syntax.h. The
// descriptor's own offset is left alone.
//
//   std::vector<double> out(n * n);
//   if (solve::ReadNumbersFast(fd, out.data(), out.size(), {}, {}) ==
//       solve::FastRead::kDone) { /* out holds the numbers */ }
//
// White space always ends a run, so a piece that starts after white space
// reads exactly what the sequential scanner reads there. Only the clean case
// is handled here: when the file ends, holds a malformed number before
// `count`, fails to read or has a word running 64 KB past its piece, the answer is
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
  // Pieces aim at a 32nd of a member's share of the file, at most 128 KB,
  // within these bounds; each member's buffer holds one piece and 64 KB.
  std::size_t minChunk = 1024;
  std::size_t maxChunk = std::size_t{32} << 20;
  // Files below this are read and parsed by one member: waking a team costs
  // more. Tests set it low to split tiny inputs between members.
  std::size_t splitBytes = std::size_t{1} << 18;
  // A member that waits this long for the word count of an earlier piece
  // counts it itself. Tests set 0 to take that path at every wait.
  int helpAfterMicroseconds = 50;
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
