// The progress bar solve-cli draws on standard error with --progress.
//
//   solve::ProgressBar bar(std::cerr);
//   options.progress = [&bar](solve::Stage s, double f) { bar.Update(s, f); return true; };
//   ...
//   bar.Finish();  // ends the bar's line if one was drawn
//
// Runs shorter than the delay (a second by default) draw nothing, so quick
// runs and scripts see no noise. The line is redrawn only when the stage or
// the whole percentage changes.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>

#include "solve/core/pipeline.h"

namespace solve {

class ProgressBar {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit ProgressBar(std::ostream& out, std::chrono::milliseconds delay = std::chrono::seconds(1),
                       Clock clock = std::chrono::steady_clock::now);

  void Update(Stage stage, double fraction);
  void Finish();

 private:
  std::ostream& out_;
  Clock clock_;
  std::chrono::steady_clock::time_point showFrom_;
  bool drawn_ = false;
  int lastStage_ = -1;
  int lastPercent_ = -1;
};

// What --progress writes when standard error is not a terminal, where the
// bar's redrawn frames would pile up: one line as each stage begins
// ("reading", "eliminating", "writing").
class StageLines {
 public:
  explicit StageLines(std::ostream& out) : out_(out) {}
  void Update(Stage stage, double fraction);

 private:
  std::ostream& out_;
  int lastStage_ = -1;
};

}  // namespace solve
