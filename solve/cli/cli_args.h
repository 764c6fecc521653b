// Command-line arguments of solve-cli: [N [MATRIX [COLUMN [SOLUTION]]]].
//
//   solve::CliArgs args = solve::ParseCliArgs({"4", "a.dat"});
//   // args.action == kRun, dimension 4, matrixFile "a.dat",
//   // columnFile "s.dat", solutionFile "solution.dat"
//
// What is left out takes the dialog's defaults. Arguments that begin with
// "--" are options ("--help", "--threads N", "--progress", "--timings",
// "--report", "--report=json"; "--" ends the options); "-h" is help too,
// "--version" prints the version.
#pragma once

#include <string>
#include <vector>

namespace solve {

// As MATRIX or COLUMN (one of them), standard input; as SOLUTION, standard
// output.
inline constexpr char kStandardStream[] = "-";

struct CliArgs {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  int dimension = 3;
  std::string matrixFile = "m.dat";
  std::string columnFile = "s.dat";
  std::string solutionFile = "solution.dat";
  int threads = 0;        // --threads N; 0: every hardware thread
  bool progress = false;  // --progress: a bar on standard error
  bool timings = false;   // --timings: the time of each phase on standard error
  // --report: every figure of the verdict as name: value lines after the
  // discrepancy line; --report=json: one JSON object instead.
  enum class Report { kNone, kText, kJson };
  Report report = Report::kNone;
  std::string error;  // for kUsageError: what is wrong, for the user
};

// `args` excludes the program name.
CliArgs ParseCliArgs(const std::vector<std::string>& args);

// The texts --help and --version print.
std::string CliUsage();
std::string CliVersion();

}  // namespace solve
