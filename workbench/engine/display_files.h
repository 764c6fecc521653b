// The display files MatrixA.txt and MatrixB.txt: A and B written as text in a
// folder and read back, so the matrix boxes show exactly what the files hold.
//
//   velna::Result<velna::DisplayTexts> r =
//       velna::OutputToTempFile(ws, LeadingNumber(rows), currentFolder);
//   if (r.ok()) { aBox.setText(r.value.a); bBox.setText(r.value.b); }
//   else ShowError(r.status.message);        // names the path and the reason
#pragma once

#include <string>

#include "workbench/engine/status.h"
#include "workbench/engine/text_files.h"
#include "workbench/engine/workspace.h"

namespace velna {

inline constexpr const char* kMatrixAFileName = "MatrixA.txt";
inline constexpr const char* kMatrixBFileName = "MatrixB.txt";

struct DisplayTexts {
  std::string a;  // content of MatrixA.txt
  std::string b;  // content of MatrixB.txt
};

// MatrixA.txt: per row, each cell as ScientificText(.., "0.00E+00  ") and the
// line end 13, 13, 10. MatrixB.txt: per row ScientificText(.., "0.00E+00")
// and CR LF. `folder` empty means the process's current folder. Each file is
// written whole beside its name and renamed into place, so a failure leaves
// the previous file intact; whatever sits at the name, a symbolic link too, is
// replaced, never written through. Reads back under file number 1 of `files`,
// which must be free. n must be whole, >= 1 and within the extents.
Result<DisplayTexts> OutputToTempFile(const EquationWorkspace& ws, double n,
                                      const std::string& folder, TextFiles& files);
// Same with a file table of its own.
Result<DisplayTexts> OutputToTempFile(const EquationWorkspace& ws, double n,
                                      const std::string& folder);

// The exact bytes of the two files (no I/O).
std::string MatrixAText(const EquationWorkspace& ws, int n);
std::string MatrixBText(const EquationWorkspace& ws, int n);

}  // namespace velna
