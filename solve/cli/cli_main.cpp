#include "solve/cli/cli_main.h"

#include <new>

#include "solve/cli/cli_args.h"
#include "solve/cli/progress_bar.h"
#include "solve/core/pipeline.h"

namespace solve {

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
  out << FormatDiscrepancy(outcome.discrepancy) << "\n";
  return 0;
}

}  // namespace solve
