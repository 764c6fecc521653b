/*
 * Turns the leading n x n block of A and the first n entries of B into text, puts each in its own
 * file and returns what the files hold when read back. OutputToTempFile checks n, has the two text
 * builders make the bytes and passes them to WriteAndReadBack, A first. The first failing step
 * ends the call.
 */
#include "workbench/engine/display_files.h"

#include <algorithm>
#include <cmath>

#include "workbench/engine/number_text.h"

namespace velna {

namespace {

std::string InFolder(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Replaces `path` by a file holding `text` (a temporary beside it, renamed
// into place, so a failure keeps the old file whole), then reads the file back
// under file number 1, which is closed again whatever happens.
Status WriteAndReadBack(TextFiles& files, const std::string& path, const std::string& text,
                        std::string& readBack) {
  // Tested before anything is written, so a busy number leaves the old file as it was.
  if (files.IsOpen(1)) return Status::Error("file number 1 is already open");
  if (Status s = ReplaceOwnFile(path, text); !s.ok) return s;
  if (Status s = files.OpenForReading(path, 1); !s.ok) return s;
  Status s = files.ReadWholeFile(1, readBack);
  files.CloseFile(1);
  return s;
}

}  // namespace

std::string MatrixAText(const EquationWorkspace& ws, int n) {
  std::string out;
  // A cell such as -1.50E+00 takes 9 characters and 2 blanks, the line end 3 more. A three-digit
  // exponent can exceed this, and the string then just grows.
  out.reserve(static_cast<std::size_t>(n) * (static_cast<std::size_t>(n) * 11 + 3));
  // Rows lie cols() apart even when n is smaller, so stepping by n would read the wrong cells.
  const std::size_t ld = static_cast<std::size_t>(ws.cols());
  for (int i = 0; i < n; ++i) {
    const double* row = ws.matA.data() + i * ld;
    for (int j = 0; j < n; ++j) {
      AppendScientificText(out, row[j]);
      out += "  ";
    }
    // The row's last WriteText is followed by WriteLine of a lone CR.
    out += "\r\r\n";
  }
  return out;
}

std::string MatrixBText(const EquationWorkspace& ws, int n) {
  std::string out;
  out.reserve(static_cast<std::size_t>(n) * 12);
  for (int i = 0; i < n; ++i) {
    AppendScientificText(out, ws.matB.data()[i]);
    out += "\r\n";
  }
  return out;
}

Result<DisplayTexts> OutputToTempFile(const EquationWorkspace& ws, double n,
                                      const std::string& folder, TextFiles& files) {
  Result<DisplayTexts> result;
  const int size = std::min({ws.rows(), ws.cols(), ws.matB.size()});
  // Negated so that NaN, which fails the comparisons, is refused before the cast to int.
  if (!(n >= 1 && n <= size && std::floor(n) == n)) {
    result.status = Status::Error("The number of rows must be a whole number from 1 to " +
                                  std::to_string(size) + ".");
    return result;
  }
  const int count = static_cast<int>(n);
  result.status = WriteAndReadBack(files, InFolder(folder, kMatrixAFileName),
                                   MatrixAText(ws, count), result.value.a);
  // A failure here leaves MatrixB.txt untouched; a failure on B leaves the new MatrixA.txt in
  // place.
  if (!result.ok()) return result;
  result.status = WriteAndReadBack(files, InFolder(folder, kMatrixBFileName),
                                   MatrixBText(ws, count), result.value.b);
  return result;
}

Result<DisplayTexts> OutputToTempFile(const EquationWorkspace& ws, double n,
                                      const std::string& folder) {
  TextFiles files;
  return OutputToTempFile(ws, n, folder, files);
}

}  // namespace velna
