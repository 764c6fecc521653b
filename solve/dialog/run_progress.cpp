// One bar for the whole run: reading and writing are quick next to the
// elimination, so they get a tenth of the bar each.
#include "solve/dialog/run_progress.h"

#include <algorithm>

#include <QApplication>
#include <QProgressDialog>

namespace solve {
namespace {

constexpr int kSteps = 1000;
constexpr qint64 kPumpMs = 30;

double Overall(Stage stage, double fraction) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  switch (stage) {
    case Stage::kReading:
      return 0.1 * fraction;
    case Stage::kEliminating:
      return 0.1 + 0.8 * fraction;
    case Stage::kWriting:
      return 0.9 + 0.1 * fraction;
  }
  return 0.0;
}

QString StageText(Stage stage) {
  switch (stage) {
    case Stage::kReading:
      return QStringLiteral("Reading the matrix and column files...");
    case Stage::kEliminating:
      return QStringLiteral("Solving...");
    case Stage::kWriting:
      return QStringLiteral("Writing the solution file...");
  }
  return {};
}

}  // namespace

RunProgress::RunProgress(QWidget* owner, std::chrono::milliseconds delay)
    : owner_(owner), delay_(delay) {
  clock_.start();
  sincePump_.start();
}

RunProgress::~RunProgress() = default;

bool RunProgress::Report(Stage stage, double fraction) {
  bool fresh = false;
  if (!dialog_ && clock_.elapsed() >= delay_.count()) {
    dialog_ = std::make_unique<QProgressDialog>(StageText(stage), QStringLiteral("Cancel"), 0,
                                                kSteps, owner_);
    dialog_->setWindowTitle(QApplication::applicationName());
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->show();
    fresh = true;
  }
  if (dialog_) {
    if (fresh || stage != stage_) dialog_->setLabelText(StageText(stage));
    // A modal progress dialog processes events in setValue: only on change.
    const int step = static_cast<int>(Overall(stage, fraction) * kSteps);
    if (step != dialog_->value()) dialog_->setValue(step);
  }
  stage_ = stage;
  if (fresh || sincePump_.elapsed() >= kPumpMs) {
    // Before the progress dialog blocks the owner, user input must wait:
    // a click now would start a second run inside this one.
    QApplication::processEvents(dialog_ ? QEventLoop::AllEvents
                                        : QEventLoop::ExcludeUserInputEvents);
    sincePump_.restart();
  }
  return !(dialog_ && dialog_->wasCanceled());
}

}  // namespace solve
