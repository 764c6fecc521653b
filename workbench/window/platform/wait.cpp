// WaitSeconds: a polling loop, neither sleeping nor using a timer.
#include "workbench/window/platform/wait.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

#include <chrono>

namespace velna::ui {

double SteadyClock::Seconds() {
  using namespace std::chrono;
  // The starting point of this clock is arbitrary, so only the difference of two readings means
  // anything.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void YieldToEventLoop() {
  QCoreApplication::processEvents();
}

void WaitSeconds(float seconds, Clock& clock, QWidget* splash, const std::function<void()>& yield) {
  const double start = clock.Seconds();
  // With a StepClock of 0.5 and a wait of 1, the start reads 0.5, then 1.0 allows one pass and 1.5
  // ends the loop. Zero seconds or less never yields.
  while (clock.Seconds() - start < static_cast<double>(seconds)) {
    if (splash) splash->setCursor(Qt::WaitCursor);
    yield();
  }
}

}  // namespace velna::ui
