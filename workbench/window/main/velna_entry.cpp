// Cell entry and navigation: Ok stores the value and advances the position,
// the option buttons choose A or B, the spinners and the clamps keep the
// position boxes in range, and the matrix boxes copy themselves on focus.
#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>

#include <cmath>

#include "workbench/engine/display_files.h"
#include "workbench/window/main/matrix_box.h"
#include "workbench/window/main/text_bridge.h"
#include "workbench/window/main/velna.h"
#include "workbench/window/platform/display_folder.h"
#include "workbench/window/platform/user_dialogs.h"

namespace velna::ui {

void Velna::cmdEnterValue_Click() {
  const double r0 = Number(txtCurrentRow), c0 = Number(txtCurrentCol);
  if (!CheckEntryCell(r0, c0)) return;
  SetSaveEnabled(false);
  ResetXBox();
  const double v = Number(txtValue);
  const int R = Whole16(r0), C = Whole16(c0);
  if (OptA->isChecked())
    ws_.matA(R, C) = v;
  else
    ws_.matB(R) = v;
  if (!OutputToTempFile()) return;  // stored, but the position stays

  const double rows = Number(txtNumOfRow), cols = Number(txtNumOfCol);
  double r = Number(txtCurrentRow), c = Number(txtCurrentCol);
  if (OptA->isChecked()) {
    c = c + 1;
    if (c > cols) {
      c = 1;
      r = r + 1;
    }
    if (r <= rows) {
      VScrollCol->setValue(Whole16(-c));
      VScrollRow->setValue(Whole16(-r));
      Assign(txtValue, "");
      txtValue->setFocus(Qt::OtherFocusReason);
      return;
    }
    VScrollCol->setValue(-1);  // the last cell was filled: back to row 1, column 1
    VScrollRow->setValue(-1);
  }
  if (OptB->isChecked()) {
    r = r + 1;
    if (r > rows) r = 1;
    if (r <= rows) {
      VScrollRow->setValue(Whole16(-r));
    } else {
      VScrollCol->setValue(-1);
      VScrollRow->setValue(-1);
    }
  }
  Assign(txtValue, "");
  txtValue->setFocus(Qt::OtherFocusReason);
}

// The clamp admits positions such as 0.4 that, rounded, name no cell.
bool Velna::CheckEntryCell(double r, double c) {
  const int rows = ws_.rows(), cols = ws_.cols();
  const int R = Whole16(r), C = Whole16(c);
  QString problem;
  if (R < 1 || R > rows)
    problem = QString("The row %1 names no cell: enter a row from 1 to %2.")
                  .arg(txtCurrentRow->text().trimmed())
                  .arg(rows);
  else if (OptA->isChecked() && (C < 1 || C > cols))
    problem = QString("The column %1 names no cell: enter a column from 1 to %2.")
                  .arg(txtCurrentCol->text().trimmed())
                  .arg(cols);
  if (problem.isEmpty()) return true;
  ShowError(problem, "Error");
  return false;
}

// One placeholder line per row, "X 1", "X 2", ...; the solution is gone.
void Velna::ResetXBox() {
  const double rows = Number(txtNumOfRow);
  if (rows < 1) return;
  QString text;
  for (int i = 1; i <= rows; ++i) text += "X" + SignedText(i) + "\r\n";
  txtXMatrix->setText(text);
}

bool Velna::OutputToTempFile() {
  if (!displayFolder_) displayFolder_ = ChooseDisplayFolder(*folders_);
  const DisplayFolder where = *displayFolder_;
  if (where.fallback && !folderNoticeShown_) {
    folderNoticeShown_ = true;
    dialogs_->MessageBox(this, DisplayFolderNotice(folders_->WorkingFolder(), where.path),
                         MB_OK | MB_ICONINFORMATION, "Velna Elimination");
  }
  Result<DisplayTexts> r = velna::OutputToTempFile(ws_, Number(txtNumOfRow),
                                                   QFile::encodeName(where.path).toStdString());
  if (!r.ok()) {
    displayFolder_.reset();  // the folder may have changed; look again next time
    ShowError(Text(r.status.message), "Error");
    return false;
  }
  txtAMatrix->setText(Text(r.value.a));
  txtBMatrix->setText(Text(r.value.b));
  return true;
}

void Velna::OptA_Click() {
  txtCurrentCol->setEnabled(true);
  VScrollCol->setEnabled(true);
  Assign(txtValue, "");
  txtValue->setFocus(Qt::OtherFocusReason);
}

void Velna::OptB_Click() {
  txtCurrentCol->setEnabled(false);
  VScrollCol->setEnabled(false);
  Assign(txtValue, "");
  txtValue->setFocus(Qt::OtherFocusReason);
}

namespace {

// A position box never names more than the count, nor less than 1.
void Clamp(QLineEdit* position, const QLineEdit* count) {
  if (Number(count) < Number(position)) Assign(position, count->text());
  if (Number(position) <= 0) Assign(position, "1");
}

}  // namespace

void Velna::txtCurrentRow_Change() {
  Clamp(txtCurrentRow, txtNumOfRow);
}
void Velna::txtCurrentCol_Change() {
  Clamp(txtCurrentCol, txtNumOfCol);
}
void Velna::VScrollRow_Change() {
  Assign(txtCurrentRow, SignedText(std::abs(VScrollRow->value())));
}

void Velna::VScrollCol_Change() {
  Assign(txtCurrentCol, SignedText(std::abs(VScrollCol->value())));
}

void Velna::txtValue_Change() {
  ws_.isDirty = 1;
  SetSaveEnabled(false);
}

void Velna::MatrixBox_GotFocus(MatrixBox* box) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(box->text());
  if (box == txtAMatrix) {  // show the start of A again
    box->setText("");
    box->setText(clipboard->text());
  }
}

}  // namespace velna::ui
