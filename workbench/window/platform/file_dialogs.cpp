// The file dialogs and their prompts, until a name passes.
#include "workbench/window/platform/file_dialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace velna::ui {

namespace {

// Asks again until a name passes every check or the user cancels. `settings` is a copy, so the
// loop can change its file name without touching the caller's. askBeforeCreating is true for
// ShowSave alone; Export and AskSavePath accept a new name without a question.
std::optional<QString> AskSavePathUntilPassed(UserDialogs& dialogs, QWidget* parent,
                                              FileDialogSettings settings, bool askBeforeCreating) {
  for (;;) {
    std::optional<QString> chosen = dialogs.AskFileName(parent, FileDialogKind::Save, settings);
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    // The next round of the dialog starts from the name just refused, so the user can correct it
    // instead of typing it again.
    settings.fileName = *chosen;
    const QFileInfo info(*chosen);
    const QString path = QDir::toNativeSeparators(*chosen);
    // Only the parent must exist: for "/work/new/a.txt" this tests "/work/new". A relative name is
    // resolved against the current folder.
    if (!info.absoluteDir().exists()) {
      dialogs.MessageBox(parent, path + "\nPath does not exist.\nCheck the path and try again.",
                         MB_OK | MB_ICONEXCLAMATION, settings.title);
      continue;
    }
    // This has to come before the exists() test, because a folder exists too and would otherwise
    // be offered for replacement.
    if (info.isDir()) {
      dialogs.MessageBox(parent, path + "\nThis is a folder, not a file.",
                         MB_OK | MB_ICONEXCLAMATION, settings.title);
      continue;
    }
    const bool replace = info.exists();
    if (!replace && !askBeforeCreating) return chosen;
    const QString question = replace
                                 ? path + " already exists.\nDo you want to replace it?"
                                 : path + "\nThis file does not exist.\nDo you want to create it?";
    const int style = MB_YESNO | (replace ? MB_ICONEXCLAMATION : MB_ICONQUESTION);
    // Any answer other than Yes falls through to the next round and shows the dialog again.
    if (dialogs.MessageBox(parent, question, style, settings.title) == IDYES) return chosen;
  }
}

// The counterpart for reading, shared by Open and Import: it loops in the same way but asks no
// question, since nothing is written.
std::optional<QString> AskExistingPath(UserDialogs& dialogs, QWidget* parent,
                                       FileDialogSettings settings) {
  for (;;) {
    std::optional<QString> chosen = dialogs.AskFileName(parent, FileDialogKind::Open, settings);
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    settings.fileName = *chosen;
    const QFileInfo info(*chosen);
    // isFile() is false for a folder as well as for a missing name, so both get the message below.
    if (info.isFile()) return chosen;
    dialogs.MessageBox(
        parent,
        QDir::toNativeSeparators(*chosen) + "\nFile not found.\nCheck the file name and try again.",
        MB_OK | MB_ICONEXCLAMATION, settings.title);
  }
}

}  // namespace

std::optional<QString> ShowSave(UserDialogs& dialogs, QWidget* parent, const QString& fileName) {
  return AskSavePathUntilPassed(dialogs, parent, {kSaveTitle, kSaveFilter, fileName}, true);
}

std::optional<QString> ShowOpen(UserDialogs& dialogs, QWidget* parent, const QString& fileName) {
  return AskExistingPath(dialogs, parent, {kOpenTitle, kOpenFilter, fileName});
}

std::optional<QString> ShowImport(UserDialogs& dialogs, QWidget* parent, const QString& fileName) {
  return AskExistingPath(dialogs, parent, {kImportTitle, kImportFilter, fileName});
}

std::optional<QString> ShowExport(UserDialogs& dialogs, QWidget* parent, const QString& fileName) {
  return AskSavePathUntilPassed(dialogs, parent, {kExportTitle, kExportFilter, fileName}, false);
}

std::optional<QString> AskSavePath(UserDialogs& dialogs, QWidget* parent,
                                   const FileDialogSettings& settings) {
  return AskSavePathUntilPassed(dialogs, parent, settings, false);
}

}  // namespace velna::ui
