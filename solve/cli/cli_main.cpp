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

// "-" on the command line: the process's own standard streams, opened by
// these names so that a pipe is read like any other non-seekable file.
std::string InputName(const std::string& arg) {
  return arg == kStandardStream ? "/dev/stdin" : arg;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal) {
  const CliArgs parsed = ParseCliArgs(args);
  switch (parsed.action) {
    case CliArgs::Action::kHelp:
      out << CliUsage();
      return 0;
    case CliArgs::Action::kVersion:
      out << CliVersion();
      return 0;
    case CliArgs::Action::kUsageError:
      err << "solve-cli: " << parsed.error << "\nTry 'solve-cli --help'.\n";
      return 2;
    case CliArgs::Action::kRun:
      break;
  }
  RunOutcome outcome;
  ProgressBar bar(err);
  StageLines lines(err);
  RunOptions options;
  options.threads = parsed.threads;
  if (parsed.timings) {
    options.clock = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
  if (parsed.progress) {
    options.progress = [&bar, &lines, errIsTerminal](Stage stage, double fraction) {
      if (errIsTerminal) {
        bar.Update(stage, fraction);
      } else {
        lines.Update(stage, fraction);
      }
      return true;
    };
  }
  const bool toOut = parsed.solutionFile == kStandardStream;
  if (toOut) {
    options.writeSolution = [&out](const std::string& text) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.flush();
      return out ? Status::Ok() : Status::Error("write error");
    };
  }
  try {
    outcome =
        RunPipeline(parsed.dimension, InputName(parsed.matrixFile), InputName(parsed.columnFile),
                    toOut ? "/dev/stdout" : parsed.solutionFile, options);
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
  // With the solution on standard output, the discrepancy stays out of it.
  if (toOut) {
    err << "discrepancy: " << FormatDiscrepancy(outcome.discrepancy) << "\n";
  } else {
    out << FormatDiscrepancy(outcome.discrepancy) << "\n";
  }
  return 0;
}

}  // namespace solve
