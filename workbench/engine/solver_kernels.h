// Internal kernels of the two solver forms on raw row-major storage
// (0-based: element (i, j) of A is a[i * ld + j]). Shared by solver.cpp,
// solver_blocked.cpp, solver_reference.cpp and solver_test.cpp.
#pragma once

#include <cstddef>

#include "workbench/engine/solver.h"

namespace velna::detail {

// Forward elimination of the leading n x n system in place. Both return
// false on an arithmetic fault: the reference at the first zero divisor or
// non-finite result, the blocked form at a zero pivot or when a non-finite
// value is left anywhere in A or B afterwards. Left of the diagonal both
// leave each A(i, k) as it was at step k, the numerator of its quotient
// (later exchanges do not move it); `pivots`, when given, receives n
// entries: the row (0-based) exchanged with row k at step k, or k.
bool EliminateReference(double* a, std::size_t ld, double* b, int n, int* pivots = nullptr);
bool EliminateBlocked(double* a, std::size_t ld, double* b, int n, int* pivots = nullptr);

// The register tiles of the blocked form run on AVX2 where the processor has
// it (kBest), else on SSE2; both give the same bits, and tests run each.
enum class VectorPath { kBest, kSse2 };
bool EliminateBlockedWith(double* a, std::size_t ld, double* b, int n, VectorPath path,
                          int* pivots = nullptr);

// Back substitution into x[0..n); on a fault x keeps the unknowns computed so
// far (x[n-1] receives the quotient of the first division even when it is
// not finite), the others are left as they were.
bool BackSubstituteReference(const double* a, std::size_t ld, const double* b, double* x, int n);
bool BackSubstitute(const double* a, std::size_t ld, const double* b, double* x, int n);

// True when every entry of A(0..n, 0..n) and b[0..n) is finite.
bool AllFinite(const double* a, std::size_t ld, const double* b, int n);

using EliminateFn = bool (*)(double*, std::size_t, double*, int, int*);
using BackSubstituteFn = bool (*)(const double*, std::size_t, const double*, double*, int);

// The common frame: checks n, snapshots A and B, zeroes X(1..n), runs the
// two kernels, builds the result text, judges a solved system's accuracy
// from the factors (accuracy.h) and restores A and B; `kept`, when given,
// receives A and B as the kernels left them.
EvaluateResult RunSolve(EquationWorkspace& ws, double n, EliminateFn eliminate,
                        BackSubstituteFn backSubstitute, WorkingCopies* kept = nullptr);

}  // namespace velna::detail
