// Progress of one run: the pipeline's progress callback. After a delay it
// shows a modal progress dialog with a Cancel button; until then it only
// lets the window repaint, holding user input back for after the run.
#pragma once

#include <chrono>
#include <memory>

#include <QElapsedTimer>

#include "solve/core/pipeline.h"

class QProgressDialog;
class QWidget;

namespace solve {

class RunProgress {
 public:
  RunProgress(QWidget* owner, std::chrono::milliseconds delay);
  ~RunProgress();

  // false once the user has cancelled.
  bool Report(Stage stage, double fraction);

 private:
  QWidget* owner_;
  std::chrono::milliseconds delay_;
  QElapsedTimer clock_;
  QElapsedTimer sincePump_;
  std::unique_ptr<QProgressDialog> dialog_;
  Stage stage_ = Stage::kReading;
};

}  // namespace solve
