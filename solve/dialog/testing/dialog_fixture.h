// Shared set-up of the dialog tests: a temporary working folder, the
// recording modal UI and the dialog over a counted run function.
#pragma once

#include <memory>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "solve/core/pipeline.h"
#include "solve/dialog/solve_dialog.h"
#include "solve/dialog/testing/fake_modal_ui.h"

namespace solve {

inline void WriteFile(const QString& name, const QByteArray& content) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}

inline QByteArray ReadFile(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts the progress dialogs that appear while it is installed.
class ProgressWatch : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(object)) ++shown;
    return false;
  }
  int shown = 0;
};

class DialogFixture : public QObject {
 protected:
  void SetUp() {
    home_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir::setCurrent(dir_->path()));
    ui_ = FakeModalUi();
    runs_ = 0;
  }

  void TearDown() {
    dialog_.reset();
    QDir::setCurrent(home_);
    dir_.reset();
  }

  // The dialog over `run` (the real pipeline when empty), shown and active;
  // runs_ counts the calls.
  SolveDialog& Open(RunFunction run = {}) {
    if (!run) {
      run = [](int n, const std::string& m, const std::string& c, const std::string& s,
               const RunOptions& o) { return RunPipeline(n, m, c, s, o); };
    }
    auto counted = [this, run](int n, const std::string& m, const std::string& c,
                               const std::string& s, const RunOptions& o) {
      ++runs_;
      return run(n, m, c, s, o);
    };
    dialog_ = std::make_unique<SolveDialog>(ui_, counted);
    dialog_->show();
    dialog_->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(dialog_.get())); }();
    return *dialog_;
  }

  QLineEdit* Edit(const char* name) { return dialog_->findChild<QLineEdit*>(name); }
  QPushButton* Button(const char* name) { return dialog_->findChild<QPushButton*>(name); }

  std::unique_ptr<QTemporaryDir> dir_;
  QString home_;
  FakeModalUi ui_;
  std::unique_ptr<SolveDialog> dialog_;
  int runs_ = 0;
};

}  // namespace solve
