#include "workbench/engine/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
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

constexpr const char* kNotRegular = "Not a regular file";

// Reads the whole of `path`, at most `limit` bytes; the reader services work
// on this copy. Only a regular file is read: a pipe or a device could block or
// never end. O_NONBLOCK keeps the open itself from waiting on a pipe.
Status ReadAll(const std::string& path, std::string& content, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return IoError("open", path, errno);
  const auto fail = [&](Status s) {
    ::close(fd);
    return s;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(IoError("open", path, errno));
  if (S_ISDIR(st.st_mode)) return fail(IoError("read", path, EISDIR));
  if (!S_ISREG(st.st_mode)) return fail(Status::Error("Can't read " + path + ": " + kNotRegular));
  const auto tooLarge = [&] {
    return fail(Status::Error("Can't read " + path + ": it is larger than " +
                              std::to_string(limit) + " bytes"));
  };
  if (static_cast<std::uintmax_t>(st.st_size) > limit) return tooLarge();
  try {
    content.clear();
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
      const ssize_t got = ::read(fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return fail(IoError("read", path, errno));
      if (got == 0) break;
      // The file may have grown since fstat.
      if (static_cast<std::size_t>(got) > limit - content.size()) return tooLarge();
      content.append(buf, static_cast<std::size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    return fail(IoError("read", path, ENOMEM));
  }
  ::close(fd);
  return Status::Ok();
}

Status WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::Error(Reason(errno));
    // Nothing written and no error would loop for ever; take it as a failure.
    if (n == 0) return Status::Error(Reason(EIO));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Status::Ok();
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that receives the bytes: `path` itself, or the file a symbolic
// link there leads to. `exists` tells whether it is there yet; `st` is its stat.
Status ResolveTarget(const std::string& path, std::string& target, struct stat& st, bool& exists) {
  target = path;
  exists = ::lstat(path.c_str(), &st) == 0;
  if (!exists) return errno == ENOENT ? Status::Ok() : IoError("replace", path, errno);
  if (S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0) {
      return IoError("replace", path, errno);
    }
    target = resolved;
  }
  return Status::Ok();
}

// Only a regular file is replaced, and only one the user could write in place:
// rename() alone would replace a read-only file, a device or a pipe. A file
// without any write bit counts as read-only even for root.
Status CheckReplaceable(const std::string& path, const std::string& target, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return IoError("replace", path, EISDIR);
  if (!S_ISREG(st.st_mode)) return Status::Error("Can't replace " + path + ": " + kNotRegular);
  if ((st.st_mode & 0222) == 0) return IoError("replace", path, EACCES);
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return IoError("replace", path, errno);
  }
  return Status::Ok();
}

// A short hidden name beside the target, whatever the target's own length,
// so it stays within the file-name limit; O_EXCL picks a free one.
int CreateTemporary(const std::string& folder, std::string& temp) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp =
        folder + "/.velna-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

// The replacement takes the old file's owner where the process may set it
// (root, or a group the user is in) and its mode; the owner comes first
// because changing it can clear set-id bits.
Status CopyOwnerAndMode(int fd, const struct stat& st) {
  if (::fchown(fd, st.st_uid, st.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  if (::fchmod(fd, st.st_mode & 07777) != 0) return Status::Error(Reason(errno));
  return Status::Ok();
}

// After the rename the folder entry itself must reach the disk.
Status SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Ok();  // a folder the user may not read cannot be synced
  Status status;
  if (::fsync(fd) != 0 && errno != EINVAL) status = Status::Error(Reason(errno));
  ::close(fd);
  return status;
}

// Writes `bytes` to a temporary beside `target`, syncs it and renames it over
// `target`; `old` (when given) lends its owner and mode. `path` is the name the
// user knows, for messages.
Status WriteBesideAndRename(const std::string& path, const std::string& target,
                            const struct stat* old, std::string_view bytes) {
  const std::string folder = FolderOf(target);
  std::string temp;
  const int fd = CreateTemporary(folder, temp);
  if (fd < 0) return IoError("create a file beside", path, errno);
  const auto fail = [&](const char* action, const Status& s) {
    ::unlink(temp.c_str());
    return Status::Error("Can't " + std::string(action) + " " + path + ": " + s.message);
  };
  Status status;
  if (old != nullptr) status = CopyOwnerAndMode(fd, *old);
  if (status.ok) status = WriteAll(fd, bytes);
  if (status.ok && ::fsync(fd) != 0) status = Status::Error(Reason(errno));
  if (::close(fd) != 0 && status.ok) status = Status::Error(Reason(errno));
  if (!status.ok) return fail("write", status);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    return fail("replace", Status::Error(Reason(errno)));
  }
  if (Status s = SyncFolder(folder); !s.ok)
    return Status::Error("Can't write " + path + ": " + s.message);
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

Status TextFiles::OpenForReading(const std::string& path, int number, std::size_t maxBytes) {
  if (number < 1 || number > kMaxFileNumber) return Status::Error("Bad " + NumberText(number));
  if (IsOpen(number)) return Status::Error(NumberText(number) + " is already open");
  OpenFile file{path, nullptr, {}, 0};
  if (Status s = ReadAll(path, file.content, maxBytes); !s.ok) return s;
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
  if (path.empty()) return IoError("create", path, ENOENT);
  std::string target;
  struct stat st {};
  bool exists = false;
  if (Status s = ResolveTarget(path, target, st, exists); !s.ok) return s;
  if (exists) {
    if (Status s = CheckReplaceable(path, target, st); !s.ok) return s;
  }
  return WriteBesideAndRename(path, target, exists ? &st : nullptr, bytes);
}

Status ReplaceOwnFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return IoError("create", path, ENOENT);
  return WriteBesideAndRename(path, path, nullptr, bytes);
}

}  // namespace velna
