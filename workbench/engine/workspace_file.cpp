#include "workbench/engine/workspace_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include "workbench/engine/number_text.h"
#include "workbench/engine/text_files.h"

namespace velna {

namespace {

constexpr const char* kCrLf = "\r\n";

// The value an X line shows: X rounded to the three digits of ScientificText.
double ThreeDigits(double x) {
  if (!std::isfinite(x)) return x;  // keeps " INF"/" NAN" rather than a false 0
  return LeadingNumber(ScientificText(x, "0.00E+00"));
}

std::string WithoutBlanks(std::string_view field) {
  std::string out;
  for (char c : field) {
    if (c != ' ' && c != '\t') out += c;
  }
  return out;
}

// A value field as the writer produces it: the whole field is one number.
bool IsNumberText(std::string_view field) {
  const std::string t = WithoutBlanks(field);
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - start;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < t.size() && t[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

// Walks the fields of a file and turns every shortfall into a message.
class FieldCursor {
 public:
  FieldCursor(const std::string& text, const std::string& source) : text_(text), source_(source) {}

  // Every field the writer produces ends in a comma or a line end; one that
  // runs into the end of the file is the sign of a cut-off file.
  Status Next(std::string& field) {
    if (NextField(text_, pos_, field)) {
      const char last = text_[pos_ - 1];
      if (last == ',' || last == '\r' || last == '\n') return Status::Ok();
    }
    return Status::Error(source_ + " ends early: it is not a complete workspace file.");
  }
  Status Section(const char* name) {
    std::string field;
    if (Status s = Next(field); !s.ok) return s;
    if (WithoutBlanks(field) == name) return Status::Ok();
    return Malformed(std::string("expected ") + name + " but found \"" + field + "\"");
  }
  Status Number(const char* what, double& value) {
    std::string field;
    if (Status s = Next(field); !s.ok) return s;
    if (!IsNumberText(field))
      return Malformed(std::string(what) + " \"" + field + "\" is no number");
    value = LeadingNumber(field);
    return Status::Ok();
  }
  Status Malformed(const std::string& detail) const {
    return Status::Error(source_ + " is malformed: " + detail + ".");
  }

 private:
  const std::string& text_;
  const std::string& source_;
  std::size_t pos_ = 0;
};

// The widest texts the writer produces: a value of A or B (a negative number
// with a three-digit exponent), and an X value. X is rounded to three digits,
// but at the ends of the range (a saturated or subnormal value) the double it
// denotes shows all fifteen digits, so it is as wide as any SignedNumberText.
constexpr std::size_t kWidestValue = std::char_traits<char>::length("-1.00E+100");
constexpr std::size_t kWidestX = std::char_traits<char>::length("-1.79769313486232E+308");

}  // namespace

std::size_t LargestWorkspaceFileBytes(int n) {
  const std::size_t rows = static_cast<std::size_t>(n);
  const std::size_t crLf = 2;
  std::size_t bytes = SignedNumberText(n).size() + crLf;
  bytes += std::strlen(kWorkspaceHeader) + crLf;
  bytes += (std::strlen("MatrixA") + crLf) + rows * (rows * (kWidestValue + 1) + crLf);
  bytes += std::strlen("MatrixX") + crLf;
  for (int i = 1; i <= n; ++i) {
    bytes += std::strlen("X(") + SignedNumberText(i).size() + std::strlen(")=") + kWidestX + crLf;
  }
  bytes += (std::strlen("MatrixB") + crLf) + rows * (kWidestValue + crLf);
  return bytes;
}

std::string WorkspaceFileText(const EquationWorkspace& ws, int n) {
  std::string out = SignedNumberText(n) + kCrLf + kWorkspaceHeader + kCrLf + "MatrixA" + kCrLf;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      AppendScientificText(out, ws.matA(i, j));
      out += ',';
    }
    out += kCrLf;
  }
  out += std::string("MatrixX") + kCrLf;
  for (int i = 1; i <= n; ++i) {
    out += "X(" + SignedNumberText(i) + ")=" + SignedNumberText(ThreeDigits(ws.matX(i))) + kCrLf;
  }
  out += std::string("MatrixB") + kCrLf;
  for (int i = 1; i <= n; ++i) {
    AppendScientificText(out, ws.matB(i));
    out += kCrLf;
  }
  return out;
}

Status SaveWorkspaceFile(EquationWorkspace& ws, double n, const std::string& path) {
  const int size = std::min({ws.rows(), ws.cols(), ws.matB.size(), ws.matX.size()});
  if (!(n >= 1 && n <= size && std::floor(n) == n)) {
    return Status::Error("The number of rows must be a whole number from 1 to " +
                         std::to_string(size) + ".");
  }
  if (Status s = ReplaceFileAtomically(path, WorkspaceFileText(ws, static_cast<int>(n))); !s.ok) {
    return s;
  }
  ws.isDirty = 0;  // only now is the workspace safely on disk
  return Status::Ok();
}

Result<WorkspaceFileData> ParseWorkspaceFile(const std::string& text, const std::string& source) {
  Result<WorkspaceFileData> result;
  FieldCursor cursor(text, source);
  std::string field;
  double count = 0;
  if (result.status = cursor.Number("the row count", count); !result.ok()) return result;
  if (!(count >= 1 && count <= kMaxWorkspaceSize && std::floor(count) == count)) {
    result.status = cursor.Malformed("the row count must be a whole number from 1 to " +
                                     std::to_string(kMaxWorkspaceSize));
    return result;
  }
  const int n = static_cast<int>(count);
  WorkspaceFileData& data = result.value;
  data.n = n;
  data.a.resize(static_cast<std::size_t>(n) * n);
  data.b.resize(static_cast<std::size_t>(n));

  // The header line is not compared; the section names and the empty field
  // that ends each row of A are, so a shifted file is refused, not misread.
  if (result.status = cursor.Next(field); !result.ok()) return result;
  if (result.status = cursor.Section("MatrixA"); !result.ok()) return result;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (result.status = cursor.Number("a value of A", data.a[i * n + j]); !result.ok()) {
        return result;
      }
    }
    if (result.status = cursor.Next(field); !result.ok()) return result;
    if (!WithoutBlanks(field).empty()) {
      result.status = cursor.Malformed("row " + std::to_string(i + 1) + " of A does not hold " +
                                       std::to_string(n) + " values ending in a comma");
      return result;
    }
  }
  if (result.status = cursor.Section("MatrixX"); !result.ok()) return result;
  for (int i = 0; i < n; ++i) {  // the X lines are never read back
    if (result.status = cursor.Next(field); !result.ok()) return result;
  }
  if (result.status = cursor.Section("MatrixB"); !result.ok()) return result;
  for (int i = 0; i < n; ++i) {
    if (result.status = cursor.Number("a value of B", data.b[i]); !result.ok()) return result;
  }
  return result;
}

namespace {

Status OpenAndParse(EquationWorkspace& ws, double currentRows, const std::string& path) {
  const int size = std::min({ws.rows(), ws.cols(), ws.matB.size()});
  if (!(currentRows >= 1 && currentRows <= size && std::floor(currentRows) == currentRows)) {
    return Status::Error("The number of rows must be a whole number from 1 to " +
                         std::to_string(size) + ".");
  }
  TextFiles files;
  std::string text;
  // Nothing larger than the largest file the writer makes is even read.
  if (Status s = files.OpenForReading(path, 1, LargestWorkspaceFileBytes(kMaxWorkspaceSize));
      !s.ok) {
    return s;
  }
  if (Status s = files.ReadWholeFile(1, text); !s.ok) return s;
  files.CloseFile(1);

  const Result<WorkspaceFileData> parsed = ParseWorkspaceFile(text, path);
  if (!parsed.ok()) return parsed.status;
  const WorkspaceFileData& data = parsed.value;
  const int rows = static_cast<int>(currentRows);
  if (data.n > rows) {
    return Status::Error(path + " holds a system of " + std::to_string(data.n) +
                         " rows, more than the " + std::to_string(rows) +
                         " rows of the current workspace.");
  }
  for (int i = 1; i <= data.n; ++i) {
    for (int j = 1; j <= data.n; ++j) ws.matA(i, j) = data.a[(i - 1) * data.n + (j - 1)];
    ws.matB(i) = data.b[i - 1];
  }
  return Status::Ok();
}

}  // namespace

Status OpenWorkspaceFile(EquationWorkspace& ws, double currentRows, const std::string& path) {
  // The window only ever sees a Status; a failed allocation becomes one too.
  try {
    return OpenAndParse(ws, currentRows, path);
  } catch (const std::bad_alloc&) {
    return Status::Error("Not enough memory to open " + path + ".");
  } catch (const std::exception& e) {
    return Status::Error("Can't open " + path + ": " + e.what());
  }
}

}  // namespace velna
