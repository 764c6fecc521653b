/*
 * Turns the arguments into one action for the program and supplies the texts for help and version.
 * The parser only classifies: it prints nothing and leaves acting on the result to the caller.
 * With no arguments the action stays at its default, kRun.
 */
#include "solve/dialog/command_line.h"

namespace solve {

DialogCommandLine ParseDialogCommandLine(const std::vector<std::string>& args) {
  DialogCommandLine line;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      line.action = DialogCommandLine::Action::kHelp;
      return line;
    }
    if (arg == "--version") {
      line.action = DialogCommandLine::Action::kVersion;
      return line;
    }
    // The first bad argument is kept, but the loop goes on because a later --help or --version
    // still wins: "x --help" gives kHelp.
    if (line.error.empty()) {
      // rfind with position 0 tests only the start of the text, so "-x" is an unknown option,
      // while "m.dat" and an empty argument are unexpected.
      line.error = arg.rfind('-', 0) == 0 ? "unknown option " + arg
                                          : "unexpected argument \"" + arg +
                                                "\": the file names go into the dialog's fields";
    }
  }
  if (!line.error.empty()) line.action = DialogCommandLine::Action::kUsageError;
  return line;
}

std::string DialogHelpText() {
  return "Usage: solve [--help | --version]\n"
         "\n"
         "Solve, a dialog that solves the system A x = b of order N from files:\n"
         "give N and the names of the matrix file (N x N numbers), the column file\n"
         "(N numbers) and the solution file, press Run; the dialog writes x to the\n"
         "solution file, one number per line, and shows the discrepancy |A x - b|^2.\n"
         "Relative names are taken from the current folder.\n"
         "\n"
         "  --version  print the version and exit\n"
         "  -h, --help print this text and exit\n"
         "\n"
         "solve-cli runs the same solver without a window.\n";
}

std::string DialogVersionText() {
  return "solve " SOLVE_VERSION "\n";
}

}  // namespace solve
