// Writes a whole file so that readers see either the old content or the new,
// never a part, and a failure leaves the old file untouched.
//
//   solve::Status s = solve::ReplaceFile("solution.dat", "0.8\r\n1.4\r\n");
//   if (!s.ok) { /* s.message: "Permission denied", "No such file or directory", ... */ }
//
// The text goes to a temporary file with a short name in the same folder,
// which is synced, renamed over the target, and then the folder is synced. A
// symbolic link is followed, so the file it points to is replaced. An existing
// file keeps its mode (and its owner where the process may set it). Refused,
// leaving everything as it was: a file the user may not write (or with no write
// bit at all, even for root), and anything that is not a regular file (a
// folder, a device such as /dev/null, a pipe) before it is ever opened.
#pragma once

#include <string>
#include <string_view>

#include "solve/core/base/status.h"

namespace solve {

Status ReplaceFile(const std::string& path, std::string_view content);

// ReplaceFile in two steps, for a caller that writes the new content while
// it still works out whether it will keep it:
//
//   solve::FileReplacement next;
//   solve::Status s = next.Prepare("solution.dat", text);  // the old file stays
//   if (s.ok && stillWanted) s = next.Commit();             // now it is replaced
//   // Dropped without a Commit, the temporary file is removed.
//
// Prepare does ReplaceFile's checks and writes and syncs the temporary file;
// Commit renames it over the target and syncs the folder. The errors are
// ReplaceFile's.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // At most once per object.
  Status Prepare(const std::string& path, std::string_view content);
  // Only after a Prepare that succeeded, and once.
  Status Commit();

 private:
  std::string target_;
  std::string folder_;
  std::string temp_;  // empty once renamed or removed
};

}  // namespace solve
