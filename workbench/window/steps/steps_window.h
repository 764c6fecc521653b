// The "Steps" window: the steps of the current solve as the engine writes
// them, in scientific numbers, at full precision or in exact fractions, with
// Copy (plain text) and Save as HTML. The work runs on a thread of its own;
// when it takes longer than a moment a progress bar and Cancel appear.
//
//   StepsWindow steps(dialogs);
//   steps.ShowFor(workspace, 3);   // copies the system, works, shows
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "workbench/engine/elimination_steps.h"
#include "workbench/engine/exact_steps.h"
#include "workbench/engine/steps_report.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace velna::ui {

class UserDialogs;

struct StepsServices {
  // How long the work may run before the progress bar and Cancel show.
  int progressDelayMs = 500;
  // Runs on the worker thread before the work (tests hold the work here).
  std::function<void()> beforeWork;
};

inline constexpr const char* kStepsSaveTitle = "Save Steps";
inline constexpr const char* kStepsSaveFilter = "Web Page (*.html) |*.html|All Files (*.*) |*.*";

class StepsWindow : public QWidget {
  Q_OBJECT

 public:
  explicit StepsWindow(UserDialogs& dialogs, StepsServices services = {},
                       QWidget* parent = nullptr);
  ~StepsWindow() override;

  // Copies the leading n x n system of `ws`, shows the window and works out
  // its steps in the chosen numbers.
  void ShowFor(const EquationWorkspace& ws, double n);

  StepsNumbers Numbers() const { return numbers_; }
  bool Busy() const { return job_ != nullptr; }
  QString Text() const;  // the text the window shows

  void Copy();
  void SaveHtml();
  void Cancel();

  QRadioButton* optScientific = nullptr;
  QRadioButton* optFull = nullptr;
  QRadioButton* optExact = nullptr;
  QPushButton* cmdCopy = nullptr;
  QPushButton* cmdSave = nullptr;
  QPushButton* cmdClose = nullptr;
  QPlainTextEdit* view = nullptr;
  QLabel* status = nullptr;
  QProgressBar* progress = nullptr;
  QPushButton* cmdCancel = nullptr;

 signals:
  // The work of the last request ended: shown, refused or cancelled.
  void settled();

 private:
  struct Job;
  void Choose(StepsNumbers numbers);
  void Start(StepsNumbers numbers);
  void Finish(std::shared_ptr<Job> job);
  void StopWorker();
  void SetBusy(bool busy);
  void UpdateProgress();
  void ShowMessage(const QString& text);

  UserDialogs& dialogs_;
  StepsServices services_;
  StepsNumbers numbers_ = StepsNumbers::Scientific;
  StepsNumbers shown_ = StepsNumbers::Scientific;  // of the steps in the view
  bool stepsShown_ = false;                        // the view holds steps of the current system
  std::shared_ptr<const SystemCopy> system_;
  std::shared_ptr<const FloatSteps> floating_;
  std::shared_ptr<const ExactSteps> exact_;
  std::shared_ptr<Job> job_;
  std::thread worker_;
  QTimer* progressDelay_ = nullptr;
  QTimer* progressPoll_ = nullptr;
  QString fileName_;
};

}  // namespace velna::ui
