// Where the number readers get their bytes: a file opened for reading only
// (never created), a descriptor already open (standard input), or text held
// in memory for tests.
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
  // True for a regular file opened here, which can be read at any offset
  // through Descriptor() and again from the start after Rewind(); a pipe,
  // FIFO, device or inherited descriptor is read once, in order, from here.
  virtual bool IsRegularFile() const { return false; }
  // The open file, for pread; -1 when there is none.
  virtual int Descriptor() const { return -1; }
  // Back to the first byte, for a second reading; only where IsRegularFile().
  virtual Status Rewind() { return Status::Error("cannot read this input again"); }
  // What messages call the input instead of the name it was given, or
  // empty ("standard input" for a descriptor the process inherited).
  virtual std::string Label() const { return {}; }
};

// Opens `path` read-only; an error carries the system's reason.
Result<std::unique_ptr<ByteSource>> OpenFileSource(const std::string& path);

// Reads from a duplicate of `fd` (0: standard input), once and in order from
// where it stands, even when it is a regular file: the bytes before belong
// to someone else. `label` names it in messages.
Result<std::unique_ptr<ByteSource>> OpenDescriptorSource(int fd, std::string label);

// Serves `text`, at most `chunk` bytes per Read, so that tests can split
// numbers across reads.
std::unique_ptr<ByteSource> MakeMemorySource(std::string text, std::size_t chunk = 1 << 20);

}  // namespace solve
