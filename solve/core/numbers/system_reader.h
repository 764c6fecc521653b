// Reads the n x n matrix and the n-number column of one run from their files.
//
//   solve::DenseMatrix a(n, n);
//   solve::DenseVector b(n);
//   solve::Status s = solve::ReadSystem(n, "m.dat", "s.dat", a, b, {});
//   if (!s.ok) {
//     // s.message: matrix file "m.dat": read 5 of 9 numbers; stopped at line 2,
//     //            column 3: the file ends there
//   }
//
// The files are read interleaved, row by row: n numbers of the matrix, then
// one of the column. Text after the needed numbers is never read. A missing
// or unreadable file, or one that runs out or holds a malformed number
// before the needed count, is an error naming the file, how many numbers
// were read and where reading stopped. Both files are opened even for n = 0.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "solve/core/base/status.h"
#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"
#include "solve/core/numbers/byte_source.h"
#include "solve/core/numbers/parallel_reader.h"

namespace solve {

// Called with the fraction of the rows read; returning false stops the
// reading (ReadSystem then returns a cancelled Status).
using ReadProgress = std::function<bool(double fraction)>;

// Seconds spent on each file, by a clock the caller gives (seconds on a
// monotonic clock). Opening the files is not counted.
struct ReadTimes {
  double matrix = 0.0;
  double column = 0.0;
};

// Opens an input given by its name; solve-cli gives "-" its standard input
// this way (OpenDescriptorSource).
using InputOpener = std::function<Result<std::unique_ptr<ByteSource>>(const std::string& name)>;

struct ReadSystemOptions {
  int threads = 0;  // 0: all of them
  std::function<double()> clock;
  ReadTimes* times = nullptr;
  InputOpener open;  // empty: OpenFileSource
  // The parallel reader's tuning; its thread count is `threads`.
  FastReadOptions parallel;
};

// The matrix file is read in parallel on `threads` threads when both inputs
// are regular files; numbers, errors and positions are those of the
// sequential rules. Each input is opened once, and read through that one
// descriptor whatever becomes of its name. With a clock and `times`, the
// time of each file is added to *times.
Status ReadSystem(int n, const std::string& matrixFile, const std::string& columnFile,
                  DenseMatrix& a, DenseVector& b, const ReadProgress& progress,
                  const ReadSystemOptions& options);

inline Status ReadSystem(int n, const std::string& matrixFile, const std::string& columnFile,
                         DenseMatrix& a, DenseVector& b, const ReadProgress& progress,
                         int threads = 0, const std::function<double()>& clock = {},
                         ReadTimes* times = nullptr) {
  ReadSystemOptions options;
  options.threads = threads;
  options.clock = clock;
  options.times = times;
  return ReadSystem(n, matrixFile, columnFile, a, b, progress, options);
}

}  // namespace solve
