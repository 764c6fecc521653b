// solve: the one-dialog program that solves [A][X]=[B] from files.
#include <cstdio>
#include <string>
#include <vector>

#include "solve/dialog/command_line.h"
#include "solve/dialog/display_guard.h"
#include "solve/dialog/solve_app.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// Help, version and usage errors need no display.
int Answer(const solve::DialogCommandLine& line) {
  using Action = solve::DialogCommandLine::Action;
  switch (line.action) {
    case Action::kHelp:
      std::fputs(solve::DialogHelpText().c_str(), stdout);
      return 0;
    case Action::kVersion:
      std::fputs(solve::DialogVersionText().c_str(), stdout);
      return 0;
    case Action::kUsageError:
      std::fprintf(stderr, "solve: %s\nTry 'solve --help'.\n", line.error.c_str());
      return 2;
    case Action::kRun:
      break;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's own options (-platform, -style ...) are still on the line here.
  const solve::DialogCommandLine early = solve::ParseDialogCommandLine(Arguments(argc, argv));
  if (early.action == solve::DialogCommandLine::Action::kHelp ||
      early.action == solve::DialogCommandLine::Action::kVersion) {
    return Answer(early);
  }
  solve::DisplayGuard guard;
  solve::SolveApp app(argc, argv);
  guard.Release();
  if (const int status = Answer(solve::ParseDialogCommandLine(Arguments(argc, argv)));
      status >= 0) {
    return status;
  }
  return app.InitInstance();
}
