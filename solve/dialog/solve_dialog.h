// The Solve dialog: five fields, Run, About and Close. Run takes the fields
// into the members, runs the pipeline and shows the discrepancy, then warns
// in a message box when the answer is singular, unstable or ill-conditioned.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <QDialog>
#include <QIcon>
#include <QString>

#include "solve/core/pipeline.h"

class QLineEdit;
class QMenu;
class QPushButton;

namespace solve {

class ModalUi;
namespace ddx {
class DataExchange;
}

using RunFunction =
    std::function<RunOutcome(int n, const std::string& matrixFile, const std::string& columnFile,
                             const std::string& solutionFile, const RunOptions& options)>;

class SolveDialog : public QDialog {
  Q_OBJECT

 public:
  // Command ids of the dialog's context menu, which stands in for the
  // window's system menu.
  enum SysCommand { kAboutBox = 16, kMinimize = 0x100, kClose = 0x200 };

  SolveDialog(ModalUi& ui, RunFunction run, QWidget* parent = nullptr);
  ~SolveDialog() override;

  // true: fields into members, validated; false: members into fields.
  bool UpdateData(bool saveAndValidate);
  // How long a run goes before its progress dialog appears.
  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void BuildControls();
  void DoDataExchange(ddx::DataExchange& dx);
  void OnInitDialog();
  void OnOK();
  void OnRun();
  void OnAbout();
  void OnSysCommand(int id);

  QString m_matrixFile = QStringLiteral("m.dat");
  QString m_columnFile = QStringLiteral("s.dat");
  QString m_solutionFile = QStringLiteral("solution.dat");
  int m_dimension = 3;
  float m_discrepancy = 0.0f;
  QIcon m_hIcon;

  ModalUi& ui_;
  RunFunction run_;
  std::chrono::milliseconds progressDelay_{1000};
  bool running_ = false;

  QPushButton* close_ = nullptr;
  QPushButton* runButton_ = nullptr;
  QPushButton* about_ = nullptr;
  QLineEdit* matrixFile_ = nullptr;
  QLineEdit* columnFile_ = nullptr;
  QLineEdit* solutionFile_ = nullptr;
  QLineEdit* discrepancy_ = nullptr;
  QLineEdit* dimension_ = nullptr;
  QMenu* systemMenu_ = nullptr;
};

// Icon 128, the program's picture in 32 x 32 and 16 x 16.
QIcon SolveIcon();

}  // namespace solve
