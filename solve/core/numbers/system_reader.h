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
#include <string>

#include "solve/core/base/status.h"
#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"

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

// The matrix file is read in parallel on `threads` threads (0: all of them);
// numbers, errors and positions are those of the sequential rules. With a
// clock and `times`, the time of each file is added to *times.
Status ReadSystem(int n, const std::string& matrixFile, const std::string& columnFile,
                  DenseMatrix& a, DenseVector& b, const ReadProgress& progress, int threads = 0,
                  const std::function<double()>& clock = {}, ReadTimes* times = nullptr);

}  // namespace solve
