#include "solve/core/numbers/system_reader.h"

#include <memory>

#include "solve/core/numbers/byte_source.h"
#include "solve/core/numbers/number_scanner.h"
#include "solve/core/numbers/parallel_reader.h"

namespace solve {
namespace {

struct Input {
  const char* role;  // "matrix file" or "column file"
  const std::string& name;
  std::unique_ptr<ByteSource> source;
};

std::string Named(const Input& in) {
  const std::string label = in.source ? in.source->Label() : std::string();
  return std::string(in.role) + " \"" + in.name + "\"" + (label.empty() ? "" : " (" + label + ")");
}

Status Open(Input& in, const InputOpener& open) {
  Result<std::unique_ptr<ByteSource>> opened = open ? open(in.name) : OpenFileSource(in.name);
  if (!opened.ok()) return Status::Error("cannot open " + Named(in) + ": " + opened.status.message);
  in.source = std::move(opened.value);
  return Status::Ok();
}

Status OpenBoth(Input& matrix, Input& column, const InputOpener& open) {
  Status status = Open(matrix, open);
  return status.ok ? Open(column, open) : status;
}

// Back to the start of both files, for the sequential reading after the
// parallel one; a failure is the file's error, as a failed read would be.
Status RewindBoth(Input& matrix, Input& column) {
  for (Input* in : {&matrix, &column}) {
    const Status rewound = in->source->Rewind();
    if (!rewound.ok) return Status::Error("cannot read " + Named(*in) + ": " + rewound.message);
  }
  return Status::Ok();
}

// Adds the time since the last lap to one of the totals; does nothing
// without a clock.
class Stopwatch {
 public:
  Stopwatch(const std::function<double()>& clock, ReadTimes* times)
      : clock_(clock && times != nullptr ? &clock : nullptr), times_(times) {
    Restart();
  }
  void Restart() {
    if (clock_ != nullptr) last_ = (*clock_)();
  }
  void Lap(double ReadTimes::*total) {
    if (clock_ == nullptr) return;
    const double now = (*clock_)();
    times_->*total += now - last_;
    last_ = now;
  }

 private:
  const std::function<double()>* clock_;
  ReadTimes* times_;
  double last_ = 0.0;
};

std::string ShortRead(const Input& in, const NumberScanner& scanner, long long needed) {
  return Named(in) + ": read " + std::to_string(scanner.count()) + " of " + std::to_string(needed) +
         (needed == 1 ? " number" : " numbers") + "; stopped at " + DescribeStop(scanner.stop());
}

// The interleaved reading, number by number: the rules themselves, used
// whenever the parallel reader meets anything but clean input.
Status ReadSequential(int n, Input& matrix, Input& column, DenseMatrix& a, DenseVector& b,
                      const ReadProgress& progress, Stopwatch& watch) {
  NumberScanner matrixScanner(*matrix.source);
  NumberScanner columnScanner(*column.source);
  const long long matrixNeeded = static_cast<long long>(n) * n;
  // Report about a hundred times, not once per row; the caller reports the end.
  const int step = n / 100 + 1;
  double v = 0.0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (!matrixScanner.Next(&v)) {
        return Status::Error(ShortRead(matrix, matrixScanner, matrixNeeded));
      }
      a.Set(i, j, v);
    }
    watch.Lap(&ReadTimes::matrix);
    if (!columnScanner.Next(&v)) return Status::Error(ShortRead(column, columnScanner, n));
    b.Set(i, v);
    watch.Lap(&ReadTimes::column);
    if (progress && (i + 1) % step == 0 && i + 1 < n && !progress((i + 1.0) / n)) {
      return Status::Cancelled();
    }
  }
  return Status::Ok();
}

// The column first (n numbers, by one member: it is short), then the matrix
// in parallel. Both clean: done. Otherwise the files are read again in the
// interleaved order, which decides which error comes first and where.
bool ReadFast(int n, const Input& matrix, Input& column, DenseMatrix& a, DenseVector& b,
              const ReadProgress& progress, const ReadSystemOptions& readOptions, Stopwatch& watch,
              bool* cancelled) {
  FastReadOptions columnOptions = readOptions.parallel;
  columnOptions.threads = 1;
  if (ReadNumbersFast(column.source->Descriptor(), b.Data(), static_cast<std::size_t>(n),
                      columnOptions, {}) != FastRead::kDone)
    return false;
  watch.Lap(&ReadTimes::column);
  // The same calls as the sequential loop makes, after every step-th row,
  // only bunched by chunk.
  const int step = n / 100 + 1;
  int reported = 0;
  const auto reportRows = [&](double rowsDone) {
    for (int r = reported + step; r <= rowsDone && r < n; r += step) {
      reported = r;
      if (progress && !progress(static_cast<double>(r) / n)) return false;
    }
    return true;
  };
  FastReadOptions options = readOptions.parallel;
  options.threads = readOptions.threads;
  const FastRead result =
      ReadNumbersFast(matrix.source->Descriptor(), a.Data(),
                      static_cast<std::size_t>(n) * static_cast<std::size_t>(n), options,
                      [&](double fraction) { return reportRows(fraction * n); });
  watch.Lap(&ReadTimes::matrix);
  *cancelled = result == FastRead::kCancelled || (result == FastRead::kDone && !reportRows(n));
  return result == FastRead::kDone && !*cancelled;
}

}  // namespace

Status ReadSystem(int n, const std::string& matrixFile, const std::string& columnFile,
                  DenseMatrix& a, DenseVector& b, const ReadProgress& progress,
                  const ReadSystemOptions& options) {
  Input matrix{"matrix file", matrixFile, nullptr};
  Input column{"column file", columnFile, nullptr};
  Status status = OpenBoth(matrix, column, options.open);
  if (!status.ok || n == 0) return status;
  Stopwatch watch(options.clock, options.times);
  // The parallel path reads the matrix at offsets and may start over from
  // the top; a pipe's bytes can be taken only once, in order.
  if (!matrix.source->IsRegularFile() || !column.source->IsRegularFile()) {
    return ReadSequential(n, matrix, column, a, b, progress, watch);
  }
  bool cancelled = false;
  if (ReadFast(n, matrix, column, a, b, progress, options, watch, &cancelled)) {
    return Status::Ok();
  }
  if (cancelled) return Status::Cancelled();
  status = RewindBoth(matrix, column);
  if (!status.ok) return status;
  watch.Restart();  // the rewinding is not reading
  return ReadSequential(n, matrix, column, a, b, progress, watch);
}

}  // namespace solve
