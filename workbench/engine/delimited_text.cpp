/*
 * Turns delimited text into rectangles of doubles and back, and moves them into and out of a
 * workspace. Reading works in layers: one separator is chosen for the whole text, lines are
 * walked, each line is cut into trimmed cells and each cell is parsed, with callbacks that return
 * false to stop at the first fault. A parsed block is either stored straight into A or B, or split
 * into a system that a second call stores. Storing checks the full shape before it writes. Text
 * output skips the block and appends entries to one string.
 */
#include "workbench/engine/delimited_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>

#include "workbench/engine/number_text.h"
#include "workbench/engine/text_files.h"

namespace velna {

namespace {

// Blanks around a value. A tab is a blank too unless it separates values.
bool IsBlank(char c, char separator) {
  // With a tab as separator, trimming must leave tabs alone, or "1\t\t3" would lose its empty
  // middle cell.
  return c == ' ' || c == '\r' || c == '\f' || c == '\v' || (c == '\t' && separator != '\t');
}

bool IsEmptyLine(std::string_view line) {
  // Passing a space makes tabs blanks as well, so a line of nothing but tabs is an empty line even
  // in tab-separated text, not a row of empty cells.
  return std::all_of(line.begin(), line.end(), [](char c) { return IsBlank(c, ' '); });
}

// Calls f(line) for each line ("\n" ends one; a carriage return before it is
// a blank) until f returns false.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  // A final "\n" opens no further line: for "1\n" pos becomes 2, the size, and the loop ends.
  // Without it, end is the size and pos lands one past it, which ends the loop too.
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char* start = text.data() + pos;
    const void* nl = std::memchr(start, '\n', text.size() - pos);
    const std::size_t end =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) : text.size();
    if (!f(text.substr(pos, end - pos))) return;
    pos = end + 1;
  }
}

// Tab, then semicolon, then comma, as found on the first line holding
// anything; a blank stands for runs of blanks.
char FindSeparator(std::string_view text) {
  char separator = ' ';
  ForEachLine(text, [&](std::string_view line) {
    if (IsEmptyLine(line)) return true;
    // The order of this list is the precedence: "1;2,5" gives a semicolon, and the comma stays
    // inside the second cell.
    for (char c : {'\t', ';', ','}) {
      if (line.find(c) != std::string_view::npos) {
        separator = c;
        break;
      }
    }
    return false;
  });
  return separator;
}

// Calls cell(begin, end) for each cell of a non-empty line, blanks trimmed;
// an empty cell is passed as begin == end. One separator may end the line.
template <typename F>
bool ForEachCell(std::string_view line, char separator, F&& cell) {
  const char* p = line.data();
  const char* const end = p + line.size();
  if (separator == ' ') {
    // Runs of blanks can't produce an empty cell, and blanks at either end of the line add none.
    for (;;) {
      while (p != end && IsBlank(*p, ' ')) ++p;
      if (p == end) return true;
      const char* b = p;
      while (p != end && !IsBlank(*p, ' ')) ++p;
      if (!cell(b, p)) return false;
    }
  }
  for (bool first = true;; first = false) {
    const void* at = std::memchr(p, separator, static_cast<std::size_t>(end - p));
    const char* q = at ? static_cast<const char*>(at) : end;
    const char* b = p;
    const char* e = q;
    while (b != e && IsBlank(*b, separator)) ++b;
    while (e != b && IsBlank(e[-1], separator)) --e;
    // "1,2," leaves an empty remainder after its last comma, which is dropped. "1,," still yields
    // an empty second cell, because only the remainder that reaches the end of the line is
    // skipped.
    if (q == end && b == e && !first) return true;  // after a line's final separator
    if (!cell(b, e)) return false;
    if (q == end) return true;
    p = q + 1;
  }
}

enum class CellProblem { None, NotANumber, OutOfRange };

// A decimal number with a point, an optional leading sign and exponent;
// "inf", "nan" and hexadecimal are not numbers here.
CellProblem ParseNumber(const char* b, const char* e, double& value) {
  const char* p = b;
  // std::from_chars takes a leading minus but no plus, so a plus is stepped over here. The minus
  // is looked past only when no plus came before it, which makes "+-1" fail the digit test.
  if (p != e && *p == '+') ++p;
  const char* digits = (p == b && p != e && *p == '-') ? p + 1 : p;
  // from_chars would accept "inf" and "nan", so the first character after the sign has to be a
  // digit or a point. A lone sign leaves digits == e.
  if (digits == e || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.'))
    return CellProblem::NotANumber;
  const std::from_chars_result r = std::from_chars(p, e, value, std::chars_format::general);
  // The end is compared before the error code: "0x10" stops after its "0" and "1e400x" before the
  // "x", so neither is a number, while "1e400" is consumed whole and goes on to the range test.
  if (r.ptr != e) return CellProblem::NotANumber;
  if (r.ec == std::errc::result_out_of_range) return CellProblem::OutOfRange;
  return r.ec == std::errc() ? CellProblem::None : CellProblem::NotANumber;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, and a plain char can be negative.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Place(const TextSource& source, int row, int col) {
  return source.lineWord + " " + std::to_string(row) + ", column " + std::to_string(col) + " of " +
         source.name;
}

// "1 value", "2 values".
std::string Count(std::int64_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

std::string Quoted(const char* b, const char* e) {
  // Bounds the message: a longer cell is cut to 24 bytes and marked with dots.
  constexpr std::size_t kShown = 24;
  const std::size_t size = static_cast<std::size_t>(e - b);
  std::string text(b, std::min(size, kShown));
  if (size > kShown) text += "...";
  return "\"" + text + "\"";
}

}  // namespace

Result<NumberBlock> ReadNumberBlock(std::string_view text, const TextSource& source) {
  Result<NumberBlock> result;
  // An alias of the result's value, so cells read before a fault are already in the result and
  // must be cleared at the end.
  NumberBlock& block = result.value;
  const char separator = FindSeparator(text);
  int lineNo = 0;
  int emptyLine = 0;  // the first empty line seen, 0 for none
  Status failure = Status::Ok();
  ForEachLine(text, [&](std::string_view line) {
    ++lineNo;
    if (IsEmptyLine(line)) {
      if (emptyLine == 0) emptyLine = lineNo;
      return true;
    }
    if (emptyLine != 0) {
      failure = Status::Error(source.lineWord + " " + std::to_string(emptyLine) + " of " +
                              source.name + " is empty.");
      return false;
    }
    int col = 0;
    const bool read = ForEachCell(line, separator, [&](const char* b, const char* e) {
      ++col;
      if (b == e) {
        failure = Status::Error(Place(source, lineNo, col) + " is empty.");
        return false;
      }
      double value = 0;
      switch (ParseNumber(b, e, value)) {
        case CellProblem::None:
          block.values.push_back(value);
          return true;
        case CellProblem::NotANumber:
          failure =
              Status::Error(Place(source, lineNo, col) + ": " + Quoted(b, e) + " is not a number.");
          return false;
        case CellProblem::OutOfRange:
          failure = Status::Error(Place(source, lineNo, col) + ": " + Quoted(b, e) +
                                  " lies beyond the range of numbers.");
          return false;
      }
      return false;
    });
    if (!read) return false;
    // The first row sets the width for all later ones. The message can call it row 1 because an
    // empty line ahead of it would have been refused already.
    if (block.rows == 0) {
      block.cols = col;
    } else if (col != block.cols) {
      failure =
          Status::Error(source.lineWord + " " + std::to_string(lineNo) + " of " + source.name +
                        " has " + Count(col, "value") + ", " + Lower(source.lineWord) + " 1 has " +
                        std::to_string(block.cols) + ".");
      return false;
    }
    ++block.rows;
    return true;
  });
  if (!failure.ok) {
    result.status = failure;
  } else if (block.rows == 0) {
    result.status = Status::Error("No values in " + source.name + ".");
  }
  // Drops the rows gathered before the fault, so a failed result carries no partial block.
  if (!result.ok()) block = NumberBlock{};
  return result;
}

bool HoldsSeveralValues(std::string_view text) {
  const char separator = FindSeparator(text);
  int cells = 0;
  ForEachLine(text, [&](std::string_view line) {
    if (IsEmptyLine(line)) return true;
    // Returning false at the second cell ends this walk, and the test below ends the outer one, so
    // the rest of a long text isn't split.
    ForEachCell(line, separator, [&](const char*, const char*) { return ++cells < 2; });
    return cells < 2;
  });
  return cells >= 2;
}

Status StoreBlock(EquationWorkspace& ws, const NumberBlock& block, BlockTarget target, int row,
                  int col) {
  if (block.rows < 1 || block.cols < 1) return Status::Error("The block holds no values.");
  // Computed in 64 bits, since a large row from the caller plus the block's height could overflow
  // an int.
  const std::int64_t lastRow = std::int64_t{row} + block.rows - 1;
  if (target == BlockTarget::B) {
    const int n = ws.matB.size();
    if (block.cols != 1)
      return Status::Error("B takes a single column; the block has " + Count(block.cols, "column") +
                           ".");
    if (!ws.matB.Contains(row))
      return Status::Error("Row " + std::to_string(row) + " lies outside B.");
    if (lastRow > n)
      return Status::Error("A block of " + Count(block.rows, "value") + " does not fit into the " +
                           Count(n, "row") + " of B from row " + std::to_string(row) + ".");
    // Rows count from 1 and data() from 0, hence row - 1. A single column lies contiguously in
    // values, so one copy is enough.
    std::copy(block.values.begin(), block.values.end(), ws.matB.data() + (row - 1));
    return Status::Ok();
  }
  const int n = ws.matA.rows(), m = ws.matA.cols();
  if (!ws.matA.Contains(row, col))
    return Status::Error("Row " + std::to_string(row) + ", column " + std::to_string(col) +
                         " lies outside A.");
  if (lastRow > n || std::int64_t{col} + block.cols - 1 > m)
    return Status::Error("A block of " + Count(block.rows, "row") + " and " +
                         Count(block.cols, "column") + " does not fit into the " +
                         std::to_string(n) + " x " + std::to_string(m) + " matrix A from row " +
                         std::to_string(row) + ", column " + std::to_string(col) + ".");
  // Rows of A lie m apart and rows of the block block.cols apart, so each is copied by itself.
  // With m = 4, row = 2 and col = 3 the first goes to offset 1 * 4 + 2 = 6 and the next to 10.
  for (int i = 0; i < block.rows; ++i)
    std::copy_n(block.values.data() + std::size_t(i) * block.cols, block.cols,
                ws.matA.data() + std::size_t(row - 1 + i) * m + (col - 1));
  return Status::Ok();
}

std::string MatrixCopyText(const Matrix& m, int n) {
  std::string out;
  // Only a hint that saves reallocations; the string still grows when it needs more.
  out.reserve(std::size_t(n) * n * 24);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (j > 1) out += '\t';
      AppendRoundTripText(out, m(i, j));
    }
    out += "\r\n";
  }
  return out;
}

std::string ColumnCopyText(const Vector& v, int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) {
    AppendRoundTripText(out, v(i));
    out += "\r\n";
  }
  return out;
}

Result<ImportedSystem> ReadSystemText(std::string_view text, const std::string& name) {
  Result<ImportedSystem> result;
  Result<NumberBlock> block = ReadNumberBlock(text, TextSource{"Line", name});
  if (!block.ok()) {
    result.status = block.status;
    return result;
  }
  const int n = block.value.rows, w = block.value.cols;
  // n is at least 1 here, as a text without values has failed above. Testing the upper limit
  // before the width gives an overlong file the message about its size.
  if (n > kMaxWorkspaceSize) {
    result.status = Status::Error(name + " holds " + Count(n, "line") + "; a system takes 1 to " +
                                  std::to_string(kMaxWorkspaceSize) + " equations.");
    return result;
  }
  if (w < n || w > n + 2) {
    const auto k = [](int i) { return std::to_string(i); };
    result.status =
        Status::Error(name + " holds " + Count(n, "line") + " of " + Count(w, "value") +
                      "; a system of " + Count(n, "equation") + " needs lines of " + k(n) +
                      " (A), " + k(n + 1) + " (A and B) or " + k(n + 2) + " values (A, B and X).");
    return result;
  }
  ImportedSystem& system = result.value;
  system.n = n;
  system.hasB = w > n;
  system.a.resize(std::size_t(n) * n);
  if (system.hasB) system.b.resize(std::size_t(n));
  const double* row = block.value.values.data();
  // Stepping by w passes over X. With n = 2 and w = 4, row[0] and row[1] go to a, row[2] goes to
  // b, and row[3] is left out.
  for (int i = 0; i < n; ++i, row += w) {
    std::copy_n(row, n, system.a.data() + std::size_t(i) * n);
    if (system.hasB) system.b[std::size_t(i)] = row[n];
  }
  return result;
}

std::size_t LargestImportFileBytes() {
  // A cell: the widest shortest decimal ("-2.2250738585072014e-308", 24
  // characters) and its separator, with as much again for blanks or more digits.
  constexpr std::size_t kCellBytes = 64;
  constexpr std::size_t kLines = kMaxWorkspaceSize;
  // The 2 is for CR LF. With a limit of 1000 equations this is 1000 * (1002 * 64 + 2) = 64,130,000
  // bytes.
  return kLines * ((kLines + 2) * kCellBytes + 2);
}

Result<ImportedSystem> ReadSystemFile(const std::string& path) {
  // The window only ever sees a Status; a failed allocation becomes one too.
  try {
    TextFiles files;
    std::string content;
    // The size limit goes in with the open, and the read runs only if that succeeded. Both calls
    // must pass the same number, here 1.
    Status s = files.OpenForReading(path, 1, LargestImportFileBytes());
    if (s.ok) s = files.ReadWholeFile(1, content);
    if (!s.ok) return Result<ImportedSystem>{s, {}};
    return ReadSystemText(content, path);
  } catch (const std::bad_alloc&) {
    // The file's content has been destroyed by the time this handler runs, which frees memory for
    // building the message.
    return Result<ImportedSystem>{Status::Error("Not enough memory to import " + path + "."), {}};
  }
}

Status StoreSystem(EquationWorkspace& ws, const ImportedSystem& system) {
  const int n = system.n;
  // The copies below take the vectors whole, without a bound for each row, so both dimensions must
  // match exactly.
  if (ws.rows() != n || ws.cols() != n)
    return Status::Error("The workspace holds " + std::to_string(ws.rows()) +
                         " equations, the system " + std::to_string(n) + ".");
  std::copy(system.a.begin(), system.a.end(), ws.matA.data());
  // A file without B leaves the workspace's B as it was; X is not touched in either case.
  if (system.hasB) std::copy(system.b.begin(), system.b.end(), ws.matB.data());
  return Status::Ok();
}

std::string SystemText(const EquationWorkspace& ws, int n, char separator) {
  std::string out;
  out.reserve(std::size_t(n) * (n + 2) * 24);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      AppendRoundTripText(out, ws.matA(i, j));
      // Each entry of A is followed by a separator, since B comes next on the line; only X ends
      // without one.
      out += separator;
    }
    AppendRoundTripText(out, ws.matB(i));
    out += separator;
    AppendRoundTripText(out, ws.matX(i));
    out += "\r\n";
  }
  return out;
}

Status ExportSystemFile(const EquationWorkspace& ws, int n, const std::string& path) {
  // The length test keeps the subtraction from wrapping around on names shorter than four
  // characters. Lower makes "A.CSV" count as well.
  const bool csv = path.size() >= 4 && Lower(path.substr(path.size() - 4)) == ".csv";
  return ReplaceFileAtomically(path, SystemText(ws, n, csv ? ',' : '\t'));
}

}  // namespace velna
