// EvaluateMatrix: forward elimination with partial pivoting and back
// substitution in place in matA/matB, then A and B restored from the
// snapshots. Results are bit-identical to EvaluateMatrixReference
// (solver_reference.h), the line-by-line form of the algorithm.
//
//   velna::EvaluateResult r = velna::EvaluateMatrix(ws, 2);
//   if (r.ok) xBox.setText(r.text);          // "X( 1) =  2\r\nX( 2) =  1\r\n"
//   else if (r.arithmeticFault) ShowMessage(r.message);  // "Can't Evaluate Matrix"
//   else ShowMessage(r.message);             // refused size, nothing changed
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "workbench/engine/accuracy.h"
#include "workbench/engine/workspace.h"

namespace velna {

inline constexpr std::string_view kCantEvaluateMessage = "Can't Evaluate Matrix";

struct EvaluateResult {
  bool ok = false;
  // On success one line per unknown: "X(" + SignedNumberText(i) + ") = " +
  // SignedNumberText(X(i)) + CR LF.
  std::string text;
  // True when the solve met a zero divisor or a non-finite value; `message`
  // is then kCantEvaluateMessage.
  bool arithmeticFault = false;
  std::string message;  // empty on success
  // On success, whether X can be trusted and the figures behind it.
  Accuracy accuracy;
};

// Solves the leading n x n system. On success matX(1..n) holds X; after an
// arithmetic fault matX holds the unknowns computed before the fault and 0
// for the others (X(n) keeps the non-finite quotient when the fault is the
// division B(n) / A(n, n)). Either way matA and matB end as they began and
// workA/workB hold copies of them. An n that is not whole or exceeds the
// extents is refused without touching the workspace.
EvaluateResult EvaluateMatrix(EquationWorkspace& ws, double n);

// The working copies of A and B as the elimination left them, before the
// solve puts A and B back: the leading n x n of A row-major, then n entries.
struct WorkingCopies {
  int n = 0;
  std::vector<double> a;
  std::vector<double> b;
};

// EvaluateMatrix that also hands back its working copies (left empty when
// the size is refused), for checking what the solver really computed.
EvaluateResult EvaluateMatrixWithCopies(EquationWorkspace& ws, double n, WorkingCopies& kept);

// The result text for X(1..n) (used by both solver forms).
std::string ResultText(const Vector& x, int n);

}  // namespace velna
