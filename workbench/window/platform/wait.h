// The timed wait that paces the start-up splash. It polls a clock that only
// moves forward and yields to the event loop on every pass, so the windows
// stay responsive; the clock and the yield are injected so tests need not
// spend real seconds.
#pragma once

#include <functional>

class QWidget;

namespace velna::ui {

// A monotonic clock reading in seconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Seconds() = 0;
};

// std::chrono::steady_clock.
class SteadyClock final : public Clock {
 public:
  double Seconds() override;
};

// Every reading is `step` seconds after the previous one: starts the window
// at once in tests, the screenshot tool and the benchmark.
class StepClock final : public Clock {
 public:
  explicit StepClock(double step = 0.5) : step_(step) {}
  double Seconds() override {
    ++readings;
    return now_ += step_;
  }
  int readings = 0;

 private:
  double step_;
  double now_ = 0;
};

// Process pending events once, then return.
void YieldToEventLoop();

// Waits until `seconds` have elapsed on `clock`, showing the busy pointer on
// `splash` (may be null) and yielding once per pass.
void WaitSeconds(float seconds, Clock& clock, QWidget* splash,
                 const std::function<void()>& yield = YieldToEventLoop);

}  // namespace velna::ui
