#include "workbench/engine/text_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace velna {

namespace {

constexpr int kMaxFileNumber = 255;

std::string Reason(int error) {
  return std::error_code(error, std::generic_category()).message();
}

Status IoError(const std::string& action, const std::string& path, int error) {
  return Status::Error("Can't " + action + " " + path + ": " + Reason(error));
}

std::string NumberText(int number) {
  return "file number " + std::to_string(number);
}

// Reads the whole of `path`; the reader services work on this copy.
Status ReadAll(const std::string& path, std::string& content) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return IoError("open", path, errno);
  content.clear();
  char buf[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, got);
  const bool failed = std::ferror(f) != 0;
  const int error = errno;
  std::fclose(f);
  if (failed) return IoError("read", path, error);
  return Status::Ok();
}

}  // namespace

TextFiles::~TextFiles() {
  for (auto& [number, file] : files_) {
    if (file.out != nullptr) std::fclose(file.out);
  }
}

Status TextFiles::OpenForWriting(const std::string& path, int number) {
  if (number < 1 || number > kMaxFileNumber) return Status::Error("Bad " + NumberText(number));
  if (IsOpen(number)) return Status::Error(NumberText(number) + " is already open");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return IoError("create", path, errno);
  files_[number] = OpenFile{path, f, {}, 0};
  return Status::Ok();
}

Status TextFiles::OpenForReading(const std::string& path, int number) {
  if (number < 1 || number > kMaxFileNumber) return Status::Error("Bad " + NumberText(number));
  if (IsOpen(number)) return Status::Error(NumberText(number) + " is already open");
  OpenFile file{path, nullptr, {}, 0};
  if (Status s = ReadAll(path, file.content); !s.ok) return s;
  files_[number] = std::move(file);
  return Status::Ok();
}

Status TextFiles::CloseFile(int number) {
  const auto it = files_.find(number);
  if (it == files_.end()) return Status::Error(NumberText(number) + " is not open");
  Status result = Status::Ok();
  if (std::FILE* f = it->second.out; f != nullptr) {
    // Buffered bytes reach the file only here, so its failure is a failed write.
    errno = 0;
    const bool flushed = std::fflush(f) == 0;
    const int error = errno;
    const bool closed = std::fclose(f) == 0;
    if (!flushed || !closed) result = IoError("write", it->second.path, error ? error : errno);
  }
  files_.erase(it);
  return result;
}

Status TextFiles::Find(int number, bool forWriting, OpenFile*& file) {
  const auto it = files_.find(number);
  if (it == files_.end()) return Status::Error(NumberText(number) + " is not open");
  if ((it->second.out != nullptr) != forWriting) {
    return Status::Error("Bad file mode for " + NumberText(number));
  }
  file = &it->second;
  return Status::Ok();
}

Status TextFiles::WriteText(int number, std::string_view text) {
  OpenFile* file = nullptr;
  if (Status s = Find(number, true, file); !s.ok) return s;
  if (std::fwrite(text.data(), 1, text.size(), file->out) != text.size()) {
    return IoError("write", file->path, errno);
  }
  return Status::Ok();
}

Status TextFiles::WriteLine(int number, std::string_view text) {
  if (Status s = WriteText(number, text); !s.ok) return s;
  return WriteText(number, "\r\n");
}

bool NextField(std::string_view c, std::size_t& pos, std::string& field) {
  if (pos >= c.size()) return false;
  while (pos < c.size() && c[pos] == ' ') ++pos;
  const std::size_t start = pos;
  while (pos < c.size() && c[pos] != ',' && c[pos] != '\r' && c[pos] != '\n') ++pos;
  field.assign(c.substr(start, pos - start));
  // Consume the separator: a comma, or CR LF, CR or LF as one line end.
  if (pos < c.size()) {
    if (c[pos] == '\r' && pos + 1 < c.size() && c[pos + 1] == '\n') ++pos;
    ++pos;
  }
  return true;
}

Status TextFiles::ReadField(int number, std::string& field) {
  OpenFile* file = nullptr;
  if (Status s = Find(number, false, file); !s.ok) return s;
  if (!NextField(file->content, file->pos, field)) {
    return Status::Error("Input past end of file " + file->path);
  }
  return Status::Ok();
}

Status TextFiles::ReadWholeFile(int number, std::string& content) {
  OpenFile* file = nullptr;
  if (Status s = Find(number, false, file); !s.ok) return s;
  content.assign(file->content, file->pos, std::string::npos);
  file->pos = file->content.size();
  return Status::Ok();
}

Status ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  // The temporary sits beside the target so the rename stays in one file
  // system; O_EXCL keeps it from ever replacing someone else's file.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) +
           ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return IoError("create a file beside", path, errno);

  const auto fail = [&](const std::string& action, int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return IoError(action, path, error);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("write", n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("write", errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("write", errno);
  if (std::rename(temp.c_str(), path.c_str()) != 0) return fail("replace", errno);
  return Status::Ok();
}

}  // namespace velna
