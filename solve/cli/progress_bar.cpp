/*
 * Turns progress reports, each a stage and a fraction, into text on a stream. ProgressBar redraws
 * one line in place, while StageLines writes a plain line per stage; both remember what they last
 * wrote and drop repeats. Finish must follow the last Update to end the bar's line.
 */
#include "solve/cli/progress_bar.h"

#include <algorithm>
#include <string>

namespace solve {
namespace {

const char* StageName(Stage stage) {
  switch (stage) {
    case Stage::kReading:
      return "reading    ";
    case Stage::kEliminating:
      return "eliminating";
    case Stage::kWriting:
      return "writing    ";
  }
  return "";
}

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, std::chrono::milliseconds delay, Clock clock)
    : out_(out), clock_(std::move(clock)), showFrom_(clock_() + delay) {}

void ProgressBar::Update(Stage stage, double fraction) {
  // Returns before recording anything, so the first report after the delay is drawn even if it
  // repeats an earlier one.
  if (clock_() < showFrom_) return;
  const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
  if (static_cast<int>(stage) == lastStage_ && percent == lastPercent_) return;
  lastStage_ = static_cast<int>(stage);
  lastPercent_ = percent;
  constexpr int kWidth = 40;
  // Rounds down: 99% fills 39 of 40 cells, so only 100% looks full.
  const int filled = percent * kWidth / 100;
  out_ << '\r' << StageName(stage) << " [" << std::string(static_cast<std::size_t>(filled), '#')
       << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] "
       << std::string(percent < 10    ? 2
                      : percent < 100 ? 1
                                      : 0,
                      ' ')
       << percent << "%" << std::flush;
  drawn_ = true;
}

void StageLines::Update(Stage stage, double) {
  if (static_cast<int>(stage) == lastStage_) return;
  lastStage_ = static_cast<int>(stage);
  std::string name = StageName(stage);
  // Strips the padding that keeps the bar's frames equally long.
  name.erase(name.find_last_not_of(' ') + 1);
  out_ << name << '\n' << std::flush;
}

void ProgressBar::Finish() {
  if (drawn_) out_ << '\n' << std::flush;
  drawn_ = false;
}

}  // namespace solve
