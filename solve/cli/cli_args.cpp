/*
 * Turns the words of a command line into one CliArgs, or into an error text for the user, without
 * opening a file or printing. A single pass from left to right sets the option fields at once and
 * gathers the other words in order; only after it are those words checked and laid over the
 * defaults of CliArgs. The number parsers answer with a bool and leave the wording to their
 * caller, and the first error found ends the parse.
 */
#include "solve/cli/cli_args.h"

#include <charconv>

#include "solve/core/pipeline.h"

namespace solve {
namespace {

// Starts from a fresh CliArgs, so nothing parsed before the error gets out: after "--progress
// --bogus" progress is false again.
CliArgs UsageError(std::string error) {
  CliArgs args;
  args.action = CliArgs::Action::kUsageError;
  args.error = std::move(error);
  return args;
}

// Digits only: no sign, blanks or exponent, so "-0" and " 3" are refused.
bool ParseDimension(const std::string& text, int* dimension) {
  // Needed before from_chars, which would itself accept a leading minus sign.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // A number too large for int, such as twenty nines, comes back as an error in ec and leaves
  // *dimension alone. 10001 does fit, so it is stored and then refused by the limit; *dimension
  // counts only when the result is true.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *dimension);
  return ec == std::errc() && end == text.data() + text.size() && *dimension <= kMaxDimension;
}

constexpr int kMaxThreads = 1024;

// Zero is refused because in CliArgs::threads it stands for every hardware thread, which is asked
// for by leaving the option out.
bool ParseThreads(const std::string& text, int* threads) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *threads);
  return ec == std::errc() && end == text.data() + text.size() && *threads >= 1 &&
         *threads <= kMaxThreads;
}

}  // namespace

CliArgs ParseCliArgs(const std::vector<std::string>& args) {
  CliArgs result;
  std::vector<std::string> positional;
  // Cleared by the first "--"; from then on each word is positional, even "-h" or a second "--".
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      // Words after this one are never looked at, and positional words before it are not copied
      // yet, so "2 a -h" still has dimension 3.
      result.action = CliArgs::Action::kHelp;
      return result;
    } else if (options && arg == "--version") {
      result.action = CliArgs::Action::kVersion;
      return result;
    } else if (options && arg == "--progress") {
      result.progress = true;
    } else if (options && arg == "--timings") {
      result.timings = true;
    } else if (options && arg == "--report") {
      result.report = CliArgs::Report::kText;
    } else if (options && arg.rfind("--report=", 0) == 0) {
      if (arg != "--report=json") {
        return UsageError("the report format \"" + arg.substr(9) + "\" is not json");
      }
      result.report = CliArgs::Report::kJson;
    } else if (options && (arg == "--threads" || arg.rfind("--threads=", 0) == 0)) {
      const bool joined = arg != "--threads";
      if (!joined && i + 1 == args.size()) return UsageError("--threads needs a number");
      // The joined value follows the 10 characters of "--threads=". Otherwise ++i consumes the
      // next word whatever it is, so "--threads --progress" complains about the count
      // "--progress".
      const std::string value = joined ? arg.substr(10) : args[++i];
      if (!ParseThreads(value, &result.threads)) {
        return UsageError("the thread count \"" + value + "\" is not a whole number from 1 to " +
                          std::to_string(kMaxThreads));
      }
    } else if (options && arg.rfind("--", 0) == 0) {
      // Must stay behind the known options. A single dash gets past it: "-" can name a standard
      // stream, and "-1" is refused later as a dimension.
      return UsageError("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() > 4) {
    return UsageError("too many arguments: at most N, MATRIX, COLUMN and SOLUTION");
  }
  if (!positional.empty() && !ParseDimension(positional[0], &result.dimension)) {
    return UsageError("the dimension \"" + positional[0] + "\" is not a whole number from 0 to " +
                      std::to_string(kMaxDimension));
  }
  if (positional.size() > 1) result.matrixFile = positional[1];
  if (positional.size() > 2) result.columnFile = positional[2];
  if (positional.size() > 3) result.solutionFile = positional[3];
  // One stream cannot supply both inputs. SOLUTION is left out of the check, since "-" there means
  // standard output.
  if (result.matrixFile == kStandardStream && result.columnFile == kStandardStream) {
    return UsageError("standard input (\"-\") can give the matrix or the column, not both");
  }
  return result;
}

// The limit 10000 and the defaults are spelled out by hand, so a change to kMaxDimension or
// CliArgs must be repeated here.
std::string CliUsage() {
  return "Usage: solve-cli [N [MATRIX [COLUMN [SOLUTION]]]]\n"
         "\n"
         "Solves the system A x = b of order N: reads the N x N numbers of A from\n"
         "MATRIX and the N numbers of b from COLUMN, writes x to SOLUTION, one\n"
         "number per line, and prints the discrepancy |A x - b|^2.\n"
         "\n"
         "  N         a whole number from 0 to 10000 (default 3)\n"
         "  MATRIX    default m.dat\n"
         "  COLUMN    default s.dat\n"
         "  SOLUTION  default solution.dat; replaced only when the run succeeds\n"
         "  A MATRIX or COLUMN of - reads standard input (one of the two); a\n"
         "  SOLUTION of - writes the solution to standard output, and the\n"
         "  discrepancy to standard error.\n"
         "  --threads N   use N threads (default: every hardware thread); the\n"
         "                result is the same for every N\n"
         "  --progress    draw a progress bar on standard error for runs longer\n"
         "                than about a second; when standard error is not a\n"
         "                terminal, write one line as each stage begins instead\n"
         "  --timings     print the time of each phase on standard error\n"
         "  --report      after the discrepancy, print every figure of the\n"
         "                verdict as name: value lines: n, discrepancy,\n"
         "                backward_error, condition_estimate, digits, verdict\n"
         "  --report=json the same figures as one JSON object (inf and nan as null)\n"
         "  --version     print the version\n"
         "  -h, --help  print this text\n"
         "\n"
         "Every run ends with a verdict on the answer: singular (a zero pivot with\n"
         "no row to exchange, or unknowns that are not finite), unstable (the\n"
         "backward error |b - A x| / (|A| |x| + |b|) is far above the machine\n"
         "precision), ill-conditioned (fewer than 6 correct digits to expect, from\n"
         "a 1-norm condition estimate) or fine. Any verdict but fine prints one\n"
         "warning: line with the figures on standard error.\n"
         "\n"
         "Exit status: 0 on success, 1 when the run fails (the reason goes to\n"
         "standard error), 2 on bad usage, 3 when the system is singular (the\n"
         "solution file is still written, as the run produced it).\n";
}

// SOLVE_VERSION has to be a string literal, quotes included, for the three pieces to join.
std::string CliVersion() {
  return "solve-cli " SOLVE_VERSION "\n";
}

}  // namespace solve
