// The save and open dialogs of the workspace files with the checks the
// Windows dialog flags asked for: Save asks before replacing an existing file
// and before creating a new one and refuses a folder that does not exist;
// Open accepts only an existing file. Answering No returns to the dialog.
// Import and Export of delimited text files check the same way, except that
// Export does not ask before creating a new file.
#pragma once

#include <QtCore/QString>

#include <optional>

#include "workbench/window/platform/user_dialogs.h"

class QWidget;

namespace velna::ui {

inline constexpr const char* kSaveFilter =
    "All Files (*.*) |*.*| Text File (*.txt) |*.txt|Velna File (*.vln) |*.vln";
inline constexpr const char* kSaveTitle = "Save Matrix";
inline constexpr const char* kOpenFilter =
    "All Files (*.*) |*.*|Text File (*.txt) |*.txt|Velna File (*.vln) |*.vln";
inline constexpr const char* kOpenTitle = "Open Velna File";

// Both return the chosen full path, or nothing when the user cancelled.
// `fileName` is the name the dialog starts with.
std::optional<QString> ShowSave(UserDialogs& dialogs, QWidget* parent, const QString& fileName);
std::optional<QString> ShowOpen(UserDialogs& dialogs, QWidget* parent, const QString& fileName);

inline constexpr const char* kImportFilter =
    "Delimited Text (*.csv *.tsv *.txt *.dat) |*.csv *.tsv *.txt *.dat|All Files (*.*) |*.*";
inline constexpr const char* kImportTitle = "Import Matrix";
inline constexpr const char* kExportFilter =
    "CSV File (*.csv) |*.csv|Tab-Separated Text (*.txt) |*.txt|All Files (*.*) |*.*";
inline constexpr const char* kExportTitle = "Export Matrix";

std::optional<QString> ShowImport(UserDialogs& dialogs, QWidget* parent, const QString& fileName);
std::optional<QString> ShowExport(UserDialogs& dialogs, QWidget* parent, const QString& fileName);

// The save dialog and its checks for any other file the program writes, with
// the given title, filter and first name, as Export asks.
std::optional<QString> AskSavePath(UserDialogs& dialogs, QWidget* parent,
                                   const FileDialogSettings& settings);

}  // namespace velna::ui
