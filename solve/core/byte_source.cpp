/*
 * Serves bytes from a POSIX descriptor or from a string behind one Read call, which callers repeat
 * until it returns 0. Each source keeps its own position: the kernel's file offset, or offset_.
 */
#include "solve/core/byte_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace solve {
namespace {

class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  // The object owns fd_, and a copy would close the same descriptor twice.
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::ptrdiff_t Read(char* buffer, std::size_t size, std::string* error) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return got;
      // A signal that interrupts the call before any byte arrives is no failure, so the read is
      // retried.
      if (errno == EINTR) continue;
      *error = std::generic_category().message(errno);
      return -1;
    }
  }

 private:
  int fd_;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}

  std::ptrdiff_t Read(char* buffer, std::size_t size, std::string*) override {
    // offset_ never passes the text's size, so this cannot wrap. Ten bytes with chunk 4 and a
    // large buffer come out as 4, 4, 2, then 0.
    std::size_t count = text_.size() - offset_;
    if (count > size) count = size;
    if (count > chunk_) count = chunk_;
    std::memcpy(buffer, text_.data() + offset_, count);
    offset_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t offset_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, std::string* error) {
  // No O_CREAT: a mistyped name must not leave an empty file behind.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::generic_category().message(errno);
    return nullptr;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::make_unique<FileSource>(fd);
}

std::unique_ptr<ByteSource> MakeMemorySource(std::string text, std::size_t chunk) {
  // A chunk of 0 would make every Read return 0, which means end of data.
  return std::make_unique<MemorySource>(std::move(text), chunk == 0 ? 1 : chunk);
}

}  // namespace solve
