// Writes a whole file so that readers see either the old content or the new,
// never a part, and a failure leaves the old file untouched.
//
//   solve::Status s = solve::ReplaceFile("solution.dat", "0.8\r\n1.4\r\n");
//   if (!s.ok) { /* s.message: "Permission denied", "No such file or directory", ... */ }
//
// The text goes to a temporary file in the same folder, which is renamed over
// the target once it is complete. A symbolic link is followed, so the file it
// points to is replaced. An existing file keeps its permission bits; one with
// no write permission at all is refused, as writing to it in place would be.
// A device or pipe (/dev/null) is written directly.
#pragma once

#include <string>
#include <string_view>

#include "solve/core/base/status.h"

namespace solve {

Status ReplaceFile(const std::string& path, std::string_view content);

}  // namespace solve
