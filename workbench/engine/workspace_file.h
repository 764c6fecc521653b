// Workspace files (.vln): the count, a header, A row by row, X rounded to
// three digits, B; 3n + 5 lines ending CR LF.
//
// Save (after the save dialog returned a path; a cancelled dialog calls
// nothing and so changes nothing):
//   velna::Status s = velna::SaveWorkspaceFile(ws, LeadingNumber(rows), path);
//   if (s.ok) setCaption("Velna Elimination " + path); else ShowError(s.message);
// SaveWorkspaceFile clears isDirty only once the file is safely in place; the
// window must not clear it itself.
//
// Open (after the open dialog):
//   velna::Status s = velna::OpenWorkspaceFile(ws, LeadingNumber(rows), path);
//   if (s.ok) { setCaption(...); refresh boxes with OutputToTempFile; }
//   else ShowError(s.message);               // workspace unchanged
#pragma once

#include <string>
#include <vector>

#include "workbench/engine/status.h"
#include "workbench/engine/workspace.h"

namespace velna {

inline constexpr const char* kWorkspaceHeader =
    "[A][X]=[B]above_line_shows_the_number_of_row/column";

// The bytes of the workspace file for the leading n x n system (no I/O).
std::string WorkspaceFileText(const EquationWorkspace& ws, int n);

// Writes the file through a temporary in the same folder renamed over `path`.
// On success isDirty becomes 0; on failure the previous file and isDirty are
// as they were, and the message names the path and the reason.
Status SaveWorkspaceFile(EquationWorkspace& ws, double n, const std::string& path);

// Reads and checks the whole file, then stores its A and B into the leading
// rows and columns. Refuses, changing nothing, a file that cannot be read,
// is not a regular file, is larger than LargestWorkspaceFileBytes of the
// largest size (checked before reading), ends early, is malformed, or holds
// more rows than `currentRows`. Every failure, running out of memory too,
// comes back as the Status.
// Entries outside the file's n x n, matX, the extents and isDirty stay.
Status OpenWorkspaceFile(EquationWorkspace& ws, double currentRows, const std::string& path);

// The size of the largest file WorkspaceFileText writes for n rows: every
// value at its widest.
std::size_t LargestWorkspaceFileBytes(int n);

// Parses `text` for OpenWorkspaceFile; `source` names the file in messages.
struct WorkspaceFileData {
  int n = 0;
  std::vector<double> a;  // n * n, row-major
  std::vector<double> b;  // n
};
Result<WorkspaceFileData> ParseWorkspaceFile(const std::string& text, const std::string& source);

}  // namespace velna
