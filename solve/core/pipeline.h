// The Run pipeline: read an n x n matrix file and an n-number column file,
// solve, write the solution file and return the discrepancy |A x - b|^2.
//
//   solve::RunOutcome r = solve::RunPipeline(3, "m.dat", "s.dat", "solution.dat");
//   if (!r.ok) std::cerr << r.error << '\n';
//   else std::printf("%s\n", solve::FormatDiscrepancy(r.discrepancy).c_str());
//
// Errors come back as values with a text meant for the user; allocation
// failure is the one exception that escapes (std::bad_alloc).
#pragma once

#include <functional>
#include <string>

namespace solve {

enum class Stage { kReading, kEliminating, kWriting };

struct RunOptions {
  int threads = 0;  // 0: every hardware thread
  // Called from the calling thread now and then with the stage and the
  // fraction of it done (0..1). Returning false cancels the run.
  std::function<bool(Stage stage, double fraction)> progress;
};

struct RunOutcome {
  bool ok = false;
  bool cancelled = false;  // set with ok == false when progress said stop
  float discrepancy = 0.0f;
  std::string error;  // names the file and the problem when !ok
};

// Requires 0 <= n <= 10000. The solution file is replaced only on success.
RunOutcome RunPipeline(int n, const std::string& matrixFile, const std::string& columnFile,
                       const std::string& solutionFile, const RunOptions& options = {});

}  // namespace solve
