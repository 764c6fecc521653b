// The dialog program's command line: solve [--help | --version]. Everything
// else is typed into the dialog's fields, so any other argument is an error.
//
//   solve::DialogCommandLine line = solve::ParseDialogCommandLine({"--version"});
//   // line.action == kVersion
#pragma once

#include <string>
#include <vector>

namespace solve {

struct DialogCommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::string error;  // for kUsageError: what is wrong, for the user
};

// `args` excludes the program name (and the options Qt took for itself).
// --help and --version win over anything else on the line.
DialogCommandLine ParseDialogCommandLine(const std::vector<std::string>& args);

std::string DialogHelpText();
std::string DialogVersionText();

}  // namespace solve
