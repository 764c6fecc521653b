/*
 * Supplies bytes to readers through one interface, backed either by a POSIX descriptor or by a
 * string. Opening a path finds out whether it is a regular file, and that flag later decides
 * whether Rewind may seek. System failures come back as a Status carrying the errno text, and a
 * count of zero means the end of the data.
 */
#include "solve/core/numbers/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace solve {
namespace {

// Owns its descriptor and closes it on destruction; copying is deleted because two copies would
// close the same number twice.
class FileSource final : public ByteSource {
 public:
  FileSource(int fd, bool regular, std::string label = {})
      : fd_(fd), regular_(regular), label_(std::move(label)) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  Result<std::size_t> Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return {Status::Ok(), static_cast<std::size_t>(got)};
      // A signal arriving before any byte was read is not a failure, so the read is simply tried
      // again.
      if (errno == EINTR) continue;
      return {Status::Error(std::generic_category().message(errno))};
    }
  }
  bool IsRegularFile() const override { return regular_; }
  int Descriptor() const override { return fd_; }
  Status Rewind() override {
    if (!regular_) return ByteSource::Rewind();
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
      return Status::Error(std::generic_category().message(errno));
    }
    return Status::Ok();
  }
  std::string Label() const override { return label_; }

 private:
  int fd_;
  bool regular_;
  std::string label_;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}

  Result<std::size_t> Read(char* buffer, std::size_t size) override {
    // The smallest of the remaining text, the caller's buffer and the chunk wins: 10 bytes with
    // chunk 4 and an 8-byte buffer come out as 4, 4, 2, then 0.
    std::size_t count = text_.size() - offset_;
    if (count > size) count = size;
    if (count > chunk_) count = chunk_;
    std::memcpy(buffer, text_.data() + offset_, count);
    offset_ += count;
    return {Status::Ok(), count};
  }

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t offset_ = 0;
};

}  // namespace

Result<std::unique_ptr<ByteSource>> OpenFileSource(const std::string& path) {
  // No O_CREAT: a mistyped name must not leave an empty file behind.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {Status::Error(std::generic_category().message(errno))};
  struct stat info {};
  // If fstat fails, the input counts as not regular and can still be read in order.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return {Status::Ok(), std::make_unique<FileSource>(fd, regular)};
}

Result<std::unique_ptr<ByteSource>> OpenDescriptorSource(int fd, std::string label) {
  // A duplicate, so that closing the source leaves the caller's descriptor open.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return {Status::Error(std::generic_category().message(errno))};
  // Passing false makes Rewind refuse even when the descriptor is a regular file. The duplicate
  // shares its file offset with the original, so reads here move the caller's position too.
  return {Status::Ok(), std::make_unique<FileSource>(own, false, std::move(label))};
}

std::unique_ptr<ByteSource> MakeMemorySource(std::string text, std::size_t chunk) {
  // A chunk of 0 would make the first Read return 0, which means end of data, so it is raised to
  // 1.
  return std::make_unique<MemorySource>(std::move(text), chunk == 0 ? 1 : chunk);
}

}  // namespace solve
