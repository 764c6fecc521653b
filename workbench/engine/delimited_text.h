// Whole matrices as delimited text, at full precision: blocks pasted from a
// spreadsheet, Octave or numpy (tabs, semicolons, commas or runs of blanks
// between values, one row per line), the clipboard text of A, B and X, and
// the import and export files of the augmented system [A | B | X].
//
//   Result<NumberBlock> block = ReadNumberBlock(clipboardText, kPastedBlock);
//   if (block.ok()) s = StoreBlock(ws, block.value, BlockTarget::A, row, col);
//   std::string copied = MatrixCopyText(ws.matA, n);      // tab-separated rows
//   Result<ImportedSystem> in = ReadSystemFile("system.csv");
//   Status out = ExportSystemFile(ws, n, "system.csv");   // replaced atomically
//
// Values are written as the shortest decimal that reads back as the same
// double, so copy then paste, and export then import, give the same bits.
// Every failure names the place (row or line, and column) and changes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/engine/status.h"
#include "workbench/engine/workspace.h"

namespace velna {

// How messages name a place in the text: "Row 2, column 3 of the pasted
// block", "Line 2, column 3 of /tmp/a.csv".
struct TextSource {
  std::string lineWord;  // "Row" or "Line"
  std::string name;
};
inline const TextSource kPastedBlock{"Row", "the pasted block"};

// A rectangle of numbers, row-major.
struct NumberBlock {
  int rows = 0;
  int cols = 0;
  std::vector<double> values;  // rows * cols
};

// Reads delimited text. The separator is the first of tab, semicolon and
// comma found on the first line that holds anything; without any, runs of
// blanks separate the values. Blanks and carriage returns around a value are
// ignored, one separator may end a line, and empty lines may end the text.
// Numbers take a decimal point, an optional leading + or -, an exponent.
// Refuses an empty cell, a cell that is not a number or lies beyond the
// doubles, rows of different lengths, an empty line before the last row, and
// text without values.
Result<NumberBlock> ReadNumberBlock(std::string_view text, const TextSource& source);

// True when the text splits into more than one cell under the rules above,
// whether or not the cells are numbers: such a text is a block, not a value.
bool HoldsSeveralValues(std::string_view text);

enum class BlockTarget { A, B };

// Stores the block into A from (row, col) rightwards and downwards, or into
// B from `row` downwards (one column only; `col` is not used). Refuses,
// changing nothing, a block that does not fit or a start outside the matrix.
Status StoreBlock(EquationWorkspace& ws, const NumberBlock& block, BlockTarget target, int row,
                  int col);

// The leading n x n of A, or the first n entries of a column, as
// tab-separated rows ending CR LF, at full precision (RoundTripText).
std::string MatrixCopyText(const Matrix& m, int n);
std::string ColumnCopyText(const Vector& v, int n);

// A system read from a file of n lines: n values a line hold A alone, n + 1
// hold [A | B] and n + 2 hold [A | B | X] (X is not read back: it belongs to
// a solve of this workbench).
struct ImportedSystem {
  int n = 0;
  bool hasB = false;
  std::vector<double> a;  // n * n, row-major
  std::vector<double> b;  // n when hasB
};

// Reads a system from text; `name` stands for the file in messages. The
// number of lines must lie in 1..kMaxWorkspaceSize.
Result<ImportedSystem> ReadSystemText(std::string_view text, const std::string& name);
// The largest file ReadSystemFile reads: kMaxWorkspaceSize lines of A, B
// and X at full precision, with room for blanks and longer spellings.
std::size_t LargestImportFileBytes();

// Reads the whole file, then the text as above. Refuses, before reading, what
// is not a regular file or is larger than LargestImportFileBytes(); running
// out of memory is a refusal too.
Result<ImportedSystem> ReadSystemFile(const std::string& path);

// Stores A (and B when the file held it) of a system of the workspace's own
// size; any other size is refused and nothing changes.
Status StoreSystem(EquationWorkspace& ws, const ImportedSystem& system);

// n lines of A(i, 1..n), B(i), X(i) separated by `separator`, ending CR LF.
std::string SystemText(const EquationWorkspace& ws, int n, char separator);

// Writes SystemText through a temporary renamed over `path`, with commas for
// a name ending ".csv" and tabs otherwise; on failure any previous file stays.
Status ExportSystemFile(const EquationWorkspace& ws, int n, const std::string& path);

}  // namespace velna
