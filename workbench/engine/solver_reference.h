// The straightforward solver written line by line from the algorithm: the
// quotient formed afresh for every element, each operation checked for a
// zero divisor or a non-finite result and the solve stopped there. It is the
// oracle that EvaluateMatrix is tested and benchmarked against.
//
//   velna::EvaluateResult r = velna::EvaluateMatrixReference(ws, n);
#pragma once

#include "workbench/engine/solver.h"

namespace velna {

EvaluateResult EvaluateMatrixReference(EquationWorkspace& ws, double n);

}  // namespace velna
