// Where the number readers get their bytes: a file opened for reading only
// (never created), or text held in memory for tests.
//
//   std::string error;
//   std::unique_ptr<solve::ByteSource> in = solve::OpenFileSource("m.dat", &error);
//   if (!in) { /* error: "No such file or directory" */ }
//   char buffer[4096];
//   std::ptrdiff_t got = in->Read(buffer, sizeof buffer, &error);  // 0 at the end, -1 on error
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace solve {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes. Returns the count, 0 at the end of the data,
  // or -1 with the reason in *error.
  virtual std::ptrdiff_t Read(char* buffer, std::size_t size, std::string* error) = 0;
};

// Opens `path` read-only. Returns null with the system's reason in *error.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, std::string* error);

// Serves `text`, at most `chunk` bytes per Read, so that tests can split
// numbers across reads.
std::unique_ptr<ByteSource> MakeMemorySource(std::string text, std::size_t chunk = 1 << 20);

}  // namespace solve
