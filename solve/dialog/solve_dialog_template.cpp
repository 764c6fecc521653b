// The dialog's template: its controls in creation order, which is also the
// tab order, placed in dialog units of the dialog font.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "solve/dialog/dialog_units.h"
#include "solve/dialog/solve_dialog.h"

// Resources compiled into a static library need an explicit start-up call,
// which must be made from the global namespace.
static void InitIconResources() {
  Q_INIT_RESOURCE(solve);
}

namespace solve {
namespace {

QPushButton* AddButton(QWidget* parent, const DialogUnits& du, const QString& text,
                       const char* name, QRect du_rect) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  // No default button: Enter in a field means OK, on a button that button.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setGeometry(du.Rect(du_rect.x(), du_rect.y(), du_rect.width(), du_rect.height()));
  return button;
}

QLabel* AddLabel(QWidget* parent, const DialogUnits& du, const QString& text, int y) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(du.Rect(5, y, 45, 15));
  return label;
}

QLineEdit* AddEdit(QWidget* parent, const DialogUnits& du, const char* name, int y) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(du.Rect(55, y, 65, 15));
  return edit;
}

// Group boxes only frame the controls; they sit behind them so that clicks
// reach the buttons they enclose.
void AddFrame(QWidget* parent, const DialogUnits& du, QRect du_rect) {
  auto* frame = new QGroupBox(parent);
  frame->setGeometry(du.Rect(du_rect.x(), du_rect.y(), du_rect.width(), du_rect.height()));
  frame->lower();
}

}  // namespace

void SolveDialog::BuildControls() {
  setFont(DialogFont());
  const DialogUnits du(font());
  setWindowTitle(QStringLiteral("Solve"));
  setFixedSize(du.X(125), du.Y(140));

  close_ = AddButton(this, du, QStringLiteral("Close"), "close", {85, 120, 35, 15});
  QLabel* dimensionLabel = AddLabel(this, du, QStringLiteral("  Dimension:"), 10);
  QLabel* columnLabel = AddLabel(this, du, QStringLiteral("  Colomn FILE:"), 50);
  QLabel* solutionLabel = AddLabel(this, du, QStringLiteral("  Solution FILE:"), 70);
  runButton_ = AddButton(this, du, QStringLiteral("Run"), "run", {5, 120, 35, 15});
  QLabel* discrepancyLabel = AddLabel(this, du, QStringLiteral("  discrepancy:"), 90);
  AddFrame(this, du, {0, 0, 125, 110});
  matrixFile_ = AddEdit(this, du, "matrixFile", 30);
  columnFile_ = AddEdit(this, du, "columnFile", 50);
  solutionFile_ = AddEdit(this, du, "solutionFile", 70);
  discrepancy_ = AddEdit(this, du, "discrepancy", 90);
  QLabel* matrixLabel = AddLabel(this, du, QStringLiteral("  Matrix FILE:"), 30);
  NarrowToFit({dimensionLabel, columnLabel, solutionLabel, discrepancyLabel, matrixLabel});
  dimension_ = AddEdit(this, du, "dimension", 10);
  about_ = AddButton(this, du, QStringLiteral("About"), "about", {45, 120, 35, 15});
  AddFrame(this, du, {0, 110, 125, 30});

  // The discrepancy is a result: selectable and copyable, never read back.
  discrepancy_->setReadOnly(true);

  QWidget* order[] = {close_,        runButton_,   matrixFile_, columnFile_,
                      solutionFile_, discrepancy_, dimension_,  about_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(runButton_, &QPushButton::clicked, this, [this] { OnRun(); });
  connect(about_, &QPushButton::clicked, this, [this] { OnAbout(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

QIcon SolveIcon() {
  InitIconResources();
  QIcon icon;
  icon.addFile(QStringLiteral(":/solve/icon128-32.xpm"), QSize(32, 32));
  icon.addFile(QStringLiteral(":/solve/icon128-16.xpm"), QSize(16, 16));
  return icon;
}

}  // namespace solve
