#include "solve/core/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace solve {
namespace {

std::string Reason(int err) {
  return std::generic_category().message(err);
}

Status Failure(int err) {
  return Status::Error(Reason(err));
}

Status WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t wrote = ::write(fd, content.data(), content.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return Failure(errno);
    }
    content.remove_prefix(static_cast<std::size_t>(wrote));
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
  if (!exists) return errno == ENOENT ? Status::Ok() : Failure(errno);
  if (S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0) {
      return Failure(errno);
    }
    target = resolved;
  }
  return Status::Ok();
}

// Only a regular file is replaced, and only one the user could write in place:
// rename() alone would replace a read-only file, a device or a pipe. A file
// without any write bit counts as read-only even for root.
Status CheckReplaceable(const std::string& target, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return Failure(EISDIR);
  if (!S_ISREG(st.st_mode)) return Status::Error("Not a regular file");
  if ((st.st_mode & 0222) == 0) return Failure(EACCES);
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return Failure(errno);
  return Status::Ok();
}

// A short hidden name beside the target, whatever the target's own length,
// so it stays within the file-name limit; O_EXCL picks a free one.
int CreateTemporary(const std::string& folder, std::string& temp) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp =
        folder + "/.solve-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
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
  if (::fchmod(fd, st.st_mode & 07777) != 0) return Failure(errno);
  return Status::Ok();
}

// After the rename the folder entry itself must reach the disk.
Status SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Ok();  // a folder we may not read cannot be synced, nor checked
  Status status;
  if (::fsync(fd) != 0 && errno != EINVAL) status = Failure(errno);
  ::close(fd);
  return status;
}

}  // namespace

Status FileReplacement::Prepare(const std::string& path, std::string_view content) {
  if (path.empty()) return Failure(ENOENT);
  struct stat st {};
  bool exists = false;
  if (Status s = ResolveTarget(path, target_, st, exists); !s.ok) return s;
  if (exists) {
    if (Status s = CheckReplaceable(target_, st); !s.ok) return s;
  }

  folder_ = FolderOf(target_);
  std::string temp;
  const int fd = CreateTemporary(folder_, temp);
  if (fd < 0) return Failure(errno);
  Status status;
  if (exists) status = CopyOwnerAndMode(fd, st);
  if (status.ok) status = WriteAll(fd, content);
  if (status.ok && ::fsync(fd) != 0) status = Failure(errno);
  if (::close(fd) != 0 && status.ok) status = Failure(errno);
  if (!status.ok) {
    ::unlink(temp.c_str());
    return status;
  }
  temp_ = std::move(temp);
  return status;
}

Status FileReplacement::Commit() {
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp_.c_str());
    temp_.clear();
    return Failure(err);
  }
  temp_.clear();
  return SyncFolder(folder_);
}

FileReplacement::~FileReplacement() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

Status ReplaceFile(const std::string& path, std::string_view content) {
  FileReplacement replacement;
  const Status prepared = replacement.Prepare(path, content);
  return prepared.ok ? replacement.Commit() : prepared;
}

}  // namespace solve
