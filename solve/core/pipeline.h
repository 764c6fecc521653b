// The Run pipeline: read an n x n matrix file and an n-number column file,
// solve, write the solution file and return the discrepancy |A x - b|^2.
//
//   solve::RunOutcome r = solve::RunPipeline(3, "m.dat", "s.dat", "solution.dat");
//   if (!r.status.ok) std::cerr << r.status.message << '\n';
//   else std::printf("%s\n", solve::FormatDiscrepancy(r.discrepancy).c_str());
//   if (r.status.ok && r.accuracy.verdict != solve::Verdict::kFine)
//     std::cerr << solve::VerdictMessage(r.accuracy) << '\n';
//
// Errors come back as a Status with a text meant for the user, and a run
// stopped through `progress` as a cancelled Status; allocation failure is the
// one exception that escapes (std::bad_alloc). A worker thread that cannot be
// started is an error Status ("cannot start a thread: ...").
//
// Input files are opened read-only and never created, even for n = 0. The
// run fails, naming the file, when one is missing or unreadable, when it
// runs out or holds a malformed number before the needed count (n * n for
// the matrix, n for the column; the message says how many were read and at
// which line and column reading stopped), or when the solution file cannot
// be written. On every failure the solution file is left as it was (a new
// text already written beside it is removed). n = 0
// reads nothing, writes an empty solution file and gives a discrepancy of 0.
#pragma once

#include <functional>
#include <string>

#include "solve/core/base/status.h"
#include "solve/core/kernel/accuracy.h"
#include "solve/core/numbers/number_format.h"
#include "solve/core/numbers/system_reader.h"

namespace solve {

// The largest dimension a run accepts; larger ones fail without reading.
inline constexpr int kMaxDimension = 10000;

enum class Stage { kReading, kEliminating, kWriting };

struct RunOptions {
  int threads = 0;  // 0: every hardware thread
  // Called from the calling thread now and then with the stage and the
  // fraction of it done (0..1). Returning false cancels the run.
  // Each stage reports 0 when it starts and 1 when it ends; reading also
  // reports about every hundredth of the rows. The last call, (kWriting, 1),
  // comes once the solution file is in place and cannot cancel any more.
  std::function<bool(Stage stage, double fraction)> progress;
  // Seconds on a monotonic clock; when set, RunOutcome::timings holds the
  // time of each phase of the run.
  std::function<double()> clock;
  // When set, the solution text goes here instead of into the solution file,
  // whose name then only labels an error this returns.
  std::function<Status(const std::string& text)> writeSolution;
  // When set, opens the matrix and column files instead of opening them by
  // name (solve-cli reads "-" from its standard input).
  InputOpener openInput;
};

// Seconds per phase; all zero without a clock.
struct RunTimings {
  double readMatrix = 0.0;  // with making the matrices' pages ready first
  double readColumn = 0.0;
  double eliminate = 0.0;  // with the copy of the system that it works on
  double backSubstitute = 0.0;
  // With the accuracy verdict, whose condition estimate starts beside the
  // back substitution in larger runs; there the solution's text is also
  // formatted meanwhile and written to a temporary file by another thread.
  double residual = 0.0;
  // Formatting the solution and replacing its file; in larger runs only
  // what is left of that once the residual is known.
  double write = 0.0;
};

struct RunOutcome {
  Status status;             // an error names the file and the problem
  float discrepancy = 0.0f;  // meaningful when status.ok
  RunTimings timings = {};   // the phases that ran
  // Whether x can be trusted, with the figures behind it; meaningful when
  // status.ok. A singular system is still a run that succeeded.
  Accuracy accuracy = {};
};

// n must be 0 to kMaxDimension; any other n fails at once. The solution
// file is replaced only on success.
RunOutcome RunPipeline(int n, const std::string& matrixFile, const std::string& columnFile,
                       const std::string& solutionFile, const RunOptions& options = {});

}  // namespace solve
