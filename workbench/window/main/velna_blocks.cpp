// Whole matrices in and out: Paste Block (also Ctrl+V of several values in
// the value box), Copy A, B and X at full precision, and Import and Export of
// delimited text files. The engine reads and writes the text; this file adds
// the clipboard, the dialogs, the size fields and one render afterwards.
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include "workbench/engine/delimited_text.h"
#include "workbench/window/main/text_bridge.h"
#include "workbench/window/main/velna.h"
#include "workbench/window/platform/file_dialogs.h"
#include "workbench/window/platform/user_dialogs.h"

namespace velna::ui {

namespace {

constexpr const char* kPasteTitle = "Paste Block";

// The clipboard's text byte for byte as the engine reads it; characters
// beyond Latin-1 become '?', which no number contains.
std::string Bytes(const QString& text) {
  return text.toLatin1().toStdString();
}

void PutOnClipboard(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(Text(text));
}

}  // namespace

// As an Ok would: saving is off, the X box shows its placeholders again, and
// the workspace counts as edited.
void Velna::MarkEdited() {
  SetSaveEnabled(false);
  ResetXBox();
  ws_.isDirty = 1;
}

bool Velna::PasteBlock(const QString& text) {
  const Result<NumberBlock> block = ReadNumberBlock(Bytes(text), kPastedBlock);
  if (!block.ok()) {
    ShowError(Text(block.status.message), kPasteTitle);
    return false;
  }
  const double r = Number(txtCurrentRow), c = Number(txtCurrentCol);
  if (!CheckEntryCell(r, c)) return false;
  const BlockTarget target = OptA->isChecked() ? BlockTarget::A : BlockTarget::B;
  const Status stored = StoreBlock(ws_, block.value, target, Whole16(r), Whole16(c));
  if (!stored.ok) {
    ShowError(Text(stored.message), kPasteTitle);
    return false;
  }
  MarkEdited();
  OutputToTempFile();
  return true;
}

void Velna::mnuPasteBlock_Click() {
  PasteBlock(QGuiApplication::clipboard()->text());
}

// Several values go in as a block; one value (or none) into the box as ever.
bool Velna::txtValue_Paste() {
  const QString text = QGuiApplication::clipboard()->text();
  if (!HoldsSeveralValues(Bytes(text))) return false;
  PasteBlock(text);
  return true;
}

void Velna::mnuCopyA_Click() {
  PutOnClipboard(MatrixCopyText(ws_.matA, ws_.rows()));
}

void Velna::mnuCopyB_Click() {
  PutOnClipboard(ColumnCopyText(ws_.matB, ws_.rows()));
}

void Velna::mnuCopyX_Click() {
  PutOnClipboard(ColumnCopyText(ws_.matX, ws_.rows()));
}

bool Velna::ImportFile(const QString& path) {
  // Read and check the whole file before anything changes.
  const Result<ImportedSystem> system = ReadSystemFile(QFile::encodeName(path).toStdString());
  if (!system.ok()) {
    ShowError(Text(system.status.message), kImportTitle);
    return false;
  }
  // The size fields re-dimension the workspace as if the size were typed.
  if (ws_.rows() != system.value.n) Assign(txtNumOfRow, QString::number(system.value.n));
  const Status stored = StoreSystem(ws_, system.value);
  if (!stored.ok) {
    ShowError(Text(stored.message), kImportTitle);
    return false;
  }
  MarkEdited();
  OutputToTempFile();
  return true;
}

void Velna::mnuImport_Click() {
  const std::optional<QString> path = ShowImport(*dialogs_, this, dataFileName_);
  if (!path) return;
  dataFileName_ = *path;
  ImportFile(*path);
}

void Velna::mnuExport_Click() {
  const std::optional<QString> path = ShowExport(*dialogs_, this, dataFileName_);
  if (!path) return;
  dataFileName_ = *path;
  const Status written = ExportSystemFile(ws_, ws_.rows(), QFile::encodeName(*path).toStdString());
  if (!written.ok) ShowError(Text(written.message), kExportTitle);
}

}  // namespace velna::ui
