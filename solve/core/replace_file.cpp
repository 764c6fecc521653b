#include "solve/core/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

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

Status WriteInPlace(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return Failure(errno);
  Status status = WriteAll(fd, content);
  if (::close(fd) != 0 && status.ok) return Failure(errno);
  return status;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Status ReplaceFile(const std::string& path, std::string_view content) {
  if (path.empty()) return Failure(ENOENT);
  std::string target = path;
  struct stat st {};
  bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0) {
      return Failure(errno);
    }
    target = resolved;
  }
  if (exists) {
    if (S_ISDIR(st.st_mode)) return Failure(EISDIR);
    if (!S_ISREG(st.st_mode)) return WriteInPlace(target, content);
    // rename() would replace even a read-only file; refuse as open() would.
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return Failure(EACCES);
  }

  // A short hidden name, so that a long target name cannot push it past the
  // file-name limit. O_EXCL picks a free one among a few tries.
  const std::string folder = FolderOf(target);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp =
        folder + "/.solve-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Failure(errno);
  Status status;
  if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) status = Failure(errno);
  if (status.ok) status = WriteAll(fd, content);
  if (status.ok && ::fsync(fd) != 0) status = Failure(errno);
  if (::close(fd) != 0 && status.ok) status = Failure(errno);
  if (status.ok && ::rename(temp.c_str(), target.c_str()) != 0) status = Failure(errno);
  if (!status.ok) ::unlink(temp.c_str());
  return status;
}

}  // namespace solve
