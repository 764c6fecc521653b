/*
 * Fills an n by n matrix and a column of n numbers from two inputs read in step: row i of the
 * matrix, then entry i of the column. Both inputs are opened before a number is read. A false
 * return comes with a message in *error, except when the progress callback stopped the reading,
 * which leaves it empty.
 */
#include "solve/core/system_reader.h"

#include <memory>

#include "solve/core/byte_source.h"
#include "solve/core/number_scanner.h"

namespace solve {
namespace {

// The name is a reference, so the caller's string must outlive this object.
struct Input {
  const char* role;  // "matrix file" or "column file"
  const std::string& name;
  std::unique_ptr<ByteSource> source;
};

std::string Named(const Input& in) {
  return std::string(in.role) + " \"" + in.name + "\"";
}

bool Open(Input& in, std::string* error) {
  std::string reason;
  in.source = OpenFileSource(in.name, &reason);
  if (!in.source) *error = "cannot open " + Named(in) + ": " + reason;
  return in.source != nullptr;
}

std::string ShortRead(const Input& in, const NumberScanner& scanner, long long needed) {
  return Named(in) + ": read " + std::to_string(scanner.count()) + " of " + std::to_string(needed) +
         (needed == 1 ? " number" : " numbers") + "; stopped at " + DescribeStop(scanner.stop());
}

}  // namespace

bool ReadSystem(int n, const std::string& matrixFile, const std::string& columnFile, DenseMatrix& a,
                DenseVector& b, const ReadProgress& progress, std::string* error) {
  Input matrix{"matrix file", matrixFile, nullptr};
  Input column{"column file", columnFile, nullptr};
  // If the matrix file fails to open, the column file is not tried and the message names the
  // matrix.
  if (!Open(matrix, error) || !Open(column, error)) return false;
  NumberScanner matrixScanner(*matrix.source);
  NumberScanner columnScanner(*column.source);
  // Widened before multiplying: n = 50000 needs 2500000000 numbers, too many for a 32-bit int.
  const long long matrixNeeded = static_cast<long long>(n) * n;
  // Report about a hundred times, not once per row; the caller reports the end.
  const int step = n / 100 + 1;
  double v = 0.0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (!matrixScanner.Next(&v)) {
        *error = ShortRead(matrix, matrixScanner, matrixNeeded);
        return false;
      }
      a.Set(i, j, v);
    }
    if (!columnScanner.Next(&v)) {
      *error = ShortRead(column, columnScanner, n);
      return false;
    }
    b.Set(i, v);
    // For n = 1000 the step is 11, giving reports after rows 11, 22, up to 990. A callback that
    // returns false ends the reading.
    if (progress && (i + 1) % step == 0 && i + 1 < n && !progress((i + 1.0) / n)) {
      error->clear();
      return false;
    }
  }
  return true;
}

}  // namespace solve
