#include "solve/cli/cli_main.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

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

// The shortest text that reads back as the same value; JSON has no inf or
// NaN, so those are null.
template <typename T>
std::string JsonNumber(T value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, ec == std::errc() ? end : text);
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
  // "-" on the command line: the descriptor the process was given, read once
  // from where it stands (a shell may have read part of the file already);
  // reopening /dev/stdin would start a regular file over and fails on a
  // socket. Taken before any file is opened: with descriptor 0 closed, the
  // first file opened would be taken for standard input.
  Result<std::unique_ptr<ByteSource>> standardInput;
  if (parsed.matrixFile == kStandardStream || parsed.columnFile == kStandardStream) {
    standardInput = OpenDescriptorSource(STDIN_FILENO, "standard input");
  }
  options.openInput = [&standardInput](const std::string& name) {
    if (name != kStandardStream) return OpenFileSource(name);
    Result<std::unique_ptr<ByteSource>> taken = std::move(standardInput);
    standardInput = {Status::Error("standard input gives one file only")};
    return taken;
  };
  const bool toOut = parsed.solutionFile == kStandardStream;
  if (toOut) {
    options.writeSolution = [&out](const std::string& text) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.flush();
      return out ? Status::Ok() : Status::Error("write error");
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
  // With the solution on standard output, the discrepancy and the report
  // stay out of it.
  std::ostream& figures = toOut ? err : out;
  if (toOut) figures << "discrepancy: ";
  figures << FormatDiscrepancy(outcome.discrepancy) << "\n";
  const Accuracy& acc = outcome.accuracy;
  if (parsed.report == CliArgs::Report::kText) {
    figures << "n: " << parsed.dimension << "\n"
            << "discrepancy: " << FormatDiscrepancy(outcome.discrepancy) << "\n"
            << "backward_error: " << FigureText(acc.backwardError) << "\n"
            << "condition_estimate: " << FigureText(acc.conditionEstimate) << "\n"
            << "digits: " << acc.digits << "\n"
            << "verdict: " << VerdictName(acc.verdict) << "\n";
  } else if (parsed.report == CliArgs::Report::kJson) {
    figures << "{\"n\": " << parsed.dimension
            << ", \"discrepancy\": " << JsonNumber(outcome.discrepancy)
            << ", \"backward_error\": " << JsonNumber(acc.backwardError)
            << ", \"condition_estimate\": " << JsonNumber(acc.conditionEstimate)
            << ", \"digits\": " << acc.digits << ", \"verdict\": \"" << VerdictName(acc.verdict)
            << "\"}\n";
  }
  if (acc.verdict != Verdict::kFine) err << "solve-cli: warning: " << VerdictMessage(acc) << "\n";
  return acc.verdict == Verdict::kSingular ? 3 : 0;
}

}  // namespace solve
