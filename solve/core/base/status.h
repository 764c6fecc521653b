// Errors as values for Solve's core. Every operation that can fail returns a
// Status (or a Result<T> that carries one); the front ends turn `message` into
// the text the user sees. A cancelled operation is neither a success nor an
// error: it has its own state, so no caller reads meaning into an empty text.
//
//   solve::Status s = solve::ReplaceFile("solution.dat", text);
//   if (s.cancelled) return;
//   if (!s.ok) ShowError(s.message);
#pragma once

#include <string>
#include <utility>

namespace solve {

struct Status {
  bool ok = true;
  bool cancelled = false;  // set with ok == false when the user stopped the work
  std::string message;     // empty when ok; "the run was cancelled" when cancelled

  static Status Ok() { return {}; }
  static Status Error(std::string message) { return {false, false, std::move(message)}; }
  static Status Cancelled() { return {false, true, "the run was cancelled"}; }
};

// A value together with the Status of the operation that produced it; `value`
// is meaningful only when status.ok.
template <typename T>
struct Result {
  Status status;
  T value{};

  bool ok() const { return status.ok; }
};

}  // namespace solve
