// Test helper: a workspace of size n filled from row-major A and from B (and
// X when given), as the window would leave it after typing the values.
//
//   EquationWorkspace ws = MakeWorkspace(2, {1, 2, 3, 4}, {5, 9});
#pragma once

#include <vector>

#include "workbench/engine/workspace.h"

namespace velna {

inline EquationWorkspace MakeWorkspace(int n, const std::vector<double>& a,
                                       const std::vector<double>& b,
                                       const std::vector<double>& x = {}) {
  EquationWorkspace ws;
  InitWorkspace(ws);
  ResizeWorkspace(ws, n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) ws.matA(i, j) = a[(i - 1) * n + (j - 1)];
    ws.matB(i) = b[i - 1];
    if (!x.empty()) ws.matX(i) = x[i - 1];
  }
  return ws;
}

}  // namespace velna
