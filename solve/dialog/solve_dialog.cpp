// The dialog's handlers. Errors come from the pipeline as values and become
// message boxes here; allocation failure is the one exception caught.
#include "solve/dialog/solve_dialog.h"

#include <exception>
#include <new>

#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>

#include "solve/dialog/about_dialog.h"
#include "solve/dialog/data_exchange.h"
#include "solve/dialog/dialog_units.h"
#include "solve/dialog/modal_ui.h"
#include "solve/dialog/run_progress.h"

namespace solve {
namespace {

constexpr int kMaxFileNameChars = 255;
constexpr int kDimensionMax = 10000;

std::string FileName(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

}  // namespace

SolveDialog::SolveDialog(ModalUi& ui, RunFunction run, QWidget* parent)
    : QDialog(parent), m_hIcon(SolveIcon()), ui_(ui), run_(std::move(run)) {
  BuildControls();
  OnInitDialog();
}

SolveDialog::~SolveDialog() = default;

void SolveDialog::DoDataExchange(ddx::DataExchange& dx) {
  dx.Text(matrixFile_, m_matrixFile);
  dx.MaxChars(m_matrixFile, kMaxFileNameChars);
  dx.Text(columnFile_, m_columnFile);
  dx.MaxChars(m_columnFile, kMaxFileNameChars);
  dx.Text(solutionFile_, m_solutionFile);
  dx.MaxChars(m_solutionFile, kMaxFileNameChars);
  dx.Text(dimension_, m_dimension);
  dx.MinMaxInt(m_dimension, 0, kDimensionMax);
  // Output only: a shown inf, nan or huge value must not block the next run.
  dx.Show(discrepancy_, m_discrepancy);
}

bool SolveDialog::UpdateData(bool saveAndValidate) {
  ddx::DataExchange dx(ui_, saveAndValidate);
  DoDataExchange(dx);
  return !dx.failed();
}

void SolveDialog::OnInitDialog() {
  UpdateData(false);

  systemMenu_ = new QMenu(this);
  systemMenu_->setObjectName(QStringLiteral("systemMenu"));
  const auto add = [this](const QString& text, int id) {
    systemMenu_->addAction(text)->setData(id);
  };
  add(QStringLiteral("Mi&nimize"), kMinimize);
  add(QStringLiteral("&Close"), kClose);
  systemMenu_->addSeparator();
  add(QStringLiteral("&About Solve..."), kAboutBox);
  connect(systemMenu_, &QMenu::triggered, this,
          [this](QAction* action) { OnSysCommand(action->data().toInt()); });

  // The window manager draws the minimized and task-bar pictures from this.
  setWindowIcon(m_hIcon);
  close_->setFocus(Qt::OtherFocusReason);
}

void SolveDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ShowFocusMark(this);
}

void SolveDialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
      button->click();
    } else {
      OnOK();
    }
    return;
  }
  QDialog::keyPressEvent(event);  // Esc: reject
}

void SolveDialog::contextMenuEvent(QContextMenuEvent* event) {
  systemMenu_->popup(event->globalPos());
}

void SolveDialog::OnOK() {
  if (UpdateData(true)) accept();
}

void SolveDialog::OnRun() {
  if (running_) return;
  // A failed exchange has shown its message and focused the field: no run.
  if (!UpdateData(true)) return;

  RunOutcome outcome;
  const QScopedValueRollback<bool> busy(running_, true);
  try {
    RunProgress progress(this, progressDelay_);
    RunOptions options;
    options.progress = [&progress](Stage stage, double fraction) {
      return progress.Report(stage, fraction);
    };
    outcome = run_(m_dimension, FileName(m_matrixFile), FileName(m_columnFile),
                   FileName(m_solutionFile), options);
  } catch (const std::bad_alloc&) {
    ui_.Alert(this, QStringLiteral("Out of memory."));
    return;
  } catch (const std::exception& e) {
    // Anything else a run throws is shown like an error it returned.
    outcome = {Status::Error(e.what())};
  }
  if (outcome.status.cancelled) return;
  if (!outcome.status.ok) {
    QString text = QString::fromLocal8Bit(outcome.status.message.c_str());
    if (!text.isEmpty()) text[0] = text[0].toUpper();  // a sentence in a message box
    ui_.Alert(this, text);
    return;
  }
  m_discrepancy = outcome.discrepancy;
  UpdateData(false);
  // The answer is written and shown either way; the box says why not to
  // trust it.
  if (outcome.accuracy.verdict != Verdict::kFine) {
    QString text = QString::fromStdString(VerdictMessage(outcome.accuracy)) + ".";
    text[0] = text[0].toUpper();
    ui_.Alert(this, text);
  }
}

void SolveDialog::OnAbout() {
  AboutDialog about(this);
  ui_.RunModal(about);
}

void SolveDialog::OnSysCommand(int id) {
  if ((id & 0xFFF0) == kAboutBox) {
    OnAbout();
  } else if (id == kMinimize) {
    showMinimized();
  } else if (id == kClose) {
    reject();
  }
}

}  // namespace solve
