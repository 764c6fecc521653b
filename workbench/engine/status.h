// Errors as values for the engine. Every operation that can fail returns a
// Status (or a Result<T> that carries one); the window turns `message` into
// the text the user sees.
//
//   velna::Status s = velna::ResizeWorkspace(ws, 3, 3);
//   if (!s.ok) ShowError(s.message);
#pragma once

#include <string>
#include <utility>

namespace velna {

struct Status {
  bool ok = true;
  std::string message;  // empty when ok

  static Status Ok() { return {}; }
  static Status Error(std::string message) { return {false, std::move(message)}; }
};

// A value together with the Status of the operation that produced it; `value`
// is meaningful only when status.ok.
template <typename T>
struct Result {
  Status status;
  T value{};

  bool ok() const { return status.ok; }
};

}  // namespace velna
