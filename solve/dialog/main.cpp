// solve: the one-dialog program that solves [A][X]=[B] from files.
#include "solve/dialog/solve_app.h"

int main(int argc, char** argv) {
  solve::SolveApp app(argc, argv);
  return app.InitInstance();
}
