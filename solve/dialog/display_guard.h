// Qt meets a missing or unreachable display with a fatal message and an
// abort. Held while the application object is built, this guard turns that
// into one line on standard error and exit status 1.
//
//   int main(int argc, char** argv) {
//     solve::DisplayGuard guard;
//     solve::SolveApp app(argc, argv);  // no display: the line, then exit(1)
//     guard.Release();
//     ...
//   }
#pragma once

namespace solve {

inline constexpr char kNoDisplayMessage[] = "cannot open a display: set DISPLAY, or use solve-cli";

class DisplayGuard {
 public:
  DisplayGuard();
  ~DisplayGuard();
  DisplayGuard(const DisplayGuard&) = delete;
  DisplayGuard& operator=(const DisplayGuard&) = delete;

  // Puts the previous message handler back and passes on the messages held
  // meanwhile. Also done by the destructor.
  void Release();

 private:
  bool held_ = true;
};

}  // namespace solve
