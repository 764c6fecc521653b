// Solve, Save and Open: the engine's solve and workspace files with the
// menus, the X box, the dialogs and the caption around them.
#include <QtCore/QFile>
#include <QtWidgets/QLineEdit>

#include "workbench/engine/solver.h"
#include "workbench/engine/workspace_file.h"
#include "workbench/window/main/matrix_box.h"
#include "workbench/window/main/text_bridge.h"
#include "workbench/window/main/velna.h"
#include "workbench/window/platform/file_dialogs.h"
#include "workbench/window/platform/user_dialogs.h"

namespace velna::ui {

namespace {

std::string FilePath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace

void Velna::cmdEvaluate_Click() {
  SetSaveEnabled(true);
  const double n = Number(txtNumOfRow);
  const EvaluateResult result = EvaluateMatrix(ws_, n);
  if (result.ok) {
    txtXMatrix->setText(Text(result.text));  // in one assignment
    emit evaluated();
    // The answer stands as after any solve; the box says how far to trust it.
    if (result.accuracy.verdict != Verdict::kFine)
      dialogs_->MessageBox(this, Text(AccuracyWarning(result.accuracy)), MB_OK | MB_ICONEXCLAMATION,
                           "Warning");
    return;
  }
  if (result.arithmeticFault)
    dialogs_->MessageBox(this, Text(std::string(kCantEvaluateMessage)), MB_OK, "Error");
  else
    ShowError(Text(result.message), "Error");
  SetSaveEnabled(false);
  emit evaluated();
}

SaveOutcome Velna::Save_File() {
  const std::optional<QString> path = ShowSave(*dialogs_, this, fileName_);
  if (!path) return SaveOutcome::Cancelled;
  fileName_ = *path;
  // The engine clears isDirty only once the file is safely in place.
  const Status saved = SaveWorkspaceFile(ws_, Number(txtNumOfRow), FilePath(*path));
  if (!saved.ok) {
    ShowError(Text(saved.message), kSaveTitle);
    return SaveOutcome::Failed;
  }
  setWindowTitle("Velna Elimination " + *path);
  return SaveOutcome::Saved;
}

void Velna::mnuOpen_Click() {
  const std::optional<QString> path = ShowOpen(*dialogs_, this, fileName_);
  if (path) OpenFile(*path);
}

void Velna::OpenFile(const QString& path) {
  fileName_ = path;
  const Status opened = OpenWorkspaceFile(ws_, Number(txtNumOfRow), FilePath(path));
  if (!opened.ok) {
    ShowError(Text(opened.message), kOpenTitle);
    return;
  }
  setWindowTitle("Velna Elimination " + path);
  SetSolutionCurrent(false);  // the X shown no longer solves the A and B read
  OutputToTempFile();
}

}  // namespace velna::ui
