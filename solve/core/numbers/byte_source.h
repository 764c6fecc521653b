// Where the number readers get their bytes: a file opened for reading only
// (never created), or text held in memory for tests.
//
//   solve::Result<std::unique_ptr<solve::ByteSource>> in = solve::OpenFileSource("m.dat");
//   if (!in.ok()) { /* in.status.message: "No such file or directory" */ }
//   char buffer[4096];
//   solve::Result<std::size_t> got = in.value->Read(buffer, sizeof buffer);  // 0 at the end
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "solve/core/base/status.h"

namespace solve {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes. Returns the count, 0 at the end of the data,
  // or an error with the system's reason.
  virtual Result<std::size_t> Read(char* buffer, std::size_t size) = 0;
  // True for a regular file, which can be opened again by name and read at
  // any offset; a pipe, FIFO or device is read once, in order, from here.
  virtual bool IsRegularFile() const { return false; }
};

// Opens `path` read-only; an error carries the system's reason.
Result<std::unique_ptr<ByteSource>> OpenFileSource(const std::string& path);

// Serves `text`, at most `chunk` bytes per Read, so that tests can split
// numbers across reads.
std::unique_ptr<ByteSource> MakeMemorySource(std::string text, std::size_t chunk = 1 << 20);

}  // namespace solve
