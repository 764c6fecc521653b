#include "solve/cli/cli_main.h"

#include <chrono>
#include <cstdio>
#include <new>

#include "solve/cli/cli_args.h"
#include "solve/cli/progress_bar.h"
#include "solve/core/pipeline.h"

namespace solve {
namespace {

// "timings: read matrix 0.412 s, read column 0.001 s, ..., write 0.003 s"
std::string TimingsLine(const RunTimings& t) {
  const struct {
    const char* name;
    double seconds;
  } phases[] = {{"read matrix", t.readMatrix}, {"read column", t.readColumn},
                {"eliminate", t.eliminate},    {"back-substitute", t.backSubstitute},
                {"residual", t.residual},      {"write", t.write}};
  std::string line = "timings:";
  for (const auto& phase : phases) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " %.3f s", phase.seconds);
    line += std::string(line.size() > 8 ? ", " : " ") + phase.name + seconds;
  }
  return line + "\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const CliArgs parsed = ParseCliArgs(args);
  switch (parsed.action) {
    case CliArgs::Action::kHelp:
      out << CliUsage();
      return 0;
    case CliArgs::Action::kUsageError:
      err << "solve-cli: " << parsed.error << "\nTry 'solve-cli --help'.\n";
      return 2;
    case CliArgs::Action::kRun:
      break;
  }
  RunOutcome outcome;
  ProgressBar bar(err);
  RunOptions options;
  options.threads = parsed.threads;
  if (parsed.timings) {
    options.clock = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
  if (parsed.progress) {
    options.progress = [&bar](Stage stage, double fraction) {
      bar.Update(stage, fraction);
      return true;
    };
  }
  try {
    outcome = RunPipeline(parsed.dimension, parsed.matrixFile, parsed.columnFile,
                          parsed.solutionFile, options);
  } catch (const std::bad_alloc&) {
    bar.Finish();
    err << "solve-cli: out of memory\n";
    return 1;
  }
  bar.Finish();
  if (!outcome.status.ok) {
    err << "solve-cli: " << outcome.status.message << "\n";
    return 1;
  }
  if (parsed.timings) err << TimingsLine(outcome.timings);
  out << FormatDiscrepancy(outcome.discrepancy) << "\n";
  return 0;
}

}  // namespace solve
