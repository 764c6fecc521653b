// The dimension fields: an edit of either copies its text into the other,
// re-dimensions the workspace keeping what fits, and moves the spinners'
// lower end; Backspace cannot empty a one-character field.
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <cmath>

#include "workbench/window/main/text_bridge.h"
#include "workbench/window/main/velna.h"

namespace velna::ui {

void Velna::txtNumOfRow_Change() {
  DimensionChange(txtNumOfRow, txtNumOfCol, VScrollRow, txtCurrentRow);
}

void Velna::txtNumOfCol_Change() {
  DimensionChange(txtNumOfCol, txtNumOfRow, VScrollCol, txtCurrentCol);
}

void Velna::DimensionChange(QLineEdit* field, QLineEdit* other, QScrollBar* bar,
                            QLineEdit* position) {
  // Sizes are whole numbers from 1 to the workspace's limit. Each correction
  // raises this handler again, which does the rest with the corrected text.
  const double asTyped = Number(field);
  if (asTyped <= 0) {
    Assign(field, "1");
  } else if (asTyped > kMaxWorkspaceSize) {
    Assign(field, QString::number(kMaxWorkspaceSize));
    ShowError(QString("%1 is the largest size: the system has been set to %1 x %1.")
                  .arg(kMaxWorkspaceSize),
              "Size");
  } else if (asTyped != std::nearbyint(asTyped)) {
    Assign(field, QString::number(std::max(1.0, std::nearbyint(asTyped))));
  }
  SetSaveEnabled(false);
  ws_.isDirty = 1;
  Assign(other, field->text());
  const double R = Number(txtNumOfRow), C = Number(txtNumOfCol);
  const Status resized = ResizeWorkspace(ws_, R, C);
  if (!resized.ok) ShowError(Text(resized.message), "Size");
  const double count = Number(field);
  bar->setMinimum(Whole16(-count));
  // A position left above the new count (typed, so its spinner did not move)
  // is brought down to it as the spinner would show it.
  if (Number(position) > count) {
    bar->setValue(bar->minimum());
    if (Number(position) > count) Assign(position, SignedText(-bar->minimum()));
  }
}

void Velna::DimensionGotFocus(QLineEdit*) {
  SnapshotMatrixA(ws_, Number(txtNumOfRow), Number(txtNumOfCol));
}

bool Velna::DimensionKeyPress(QLineEdit* field, int key) {
  if (key != Qt::Key_Backspace || field->text().size() != 1) return false;
  Assign(field, "2");
  return true;  // the key is discarded
}

}  // namespace velna::ui
