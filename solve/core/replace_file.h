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

}  // namespace solve
