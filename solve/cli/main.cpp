// solve-cli: the Solve utility's Run, from the command line.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "solve/cli/cli_main.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = solve::RunCli(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
  std::cout.flush();
  return std::cout ? status : 1;
}
