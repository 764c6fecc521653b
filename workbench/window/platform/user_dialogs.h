// Modal questions to the user: message boxes in the Windows style numbers
// the workbench's texts are written for, and the file-name dialogs. The main
// window reaches them only through UserDialogs, so tests stand in for the
// user's answers.
#pragma once

#include <QtCore/QString>

#include <optional>

class QWidget;

namespace velna::ui {

// Message box styles (sums of these) and the buttons they return.
inline constexpr int MB_OK = 0;
inline constexpr int MB_OKCANCEL = 1;
inline constexpr int MB_YESNOCANCEL = 3;
inline constexpr int MB_YESNO = 4;
inline constexpr int MB_ICONSTOP = 16;
inline constexpr int MB_ICONQUESTION = 32;
inline constexpr int MB_ICONEXCLAMATION = 48;
inline constexpr int MB_ICONINFORMATION = 64;
inline constexpr int MB_DEFBUTTON2 = 256;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum class FileDialogKind { Save, Open };

// What a file dialog is shown with. `filter` is written as description and
// pattern alternating between vertical bars ("All Files (*.*) |*.*|...").
struct FileDialogSettings {
  QString title;
  QString filter;
  QString fileName;  // the name the dialog starts with
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // Shows a modal message box and returns the button pressed (IDOK ...).
  virtual int MessageBox(QWidget* parent, const QString& text, int style, const QString& title) = 0;
  // The full path the user chose, or nothing when the dialog was cancelled.
  // The checks of existing and missing files are made by the caller.
  virtual std::optional<QString> AskFileName(QWidget* parent, FileDialogKind kind,
                                             const FileDialogSettings& settings) = 0;
};

// QMessageBox and QFileDialog.
class QtUserDialogs final : public UserDialogs {
 public:
  int MessageBox(QWidget* parent, const QString& text, int style, const QString& title) override;
  std::optional<QString> AskFileName(QWidget* parent, FileDialogKind kind,
                                     const FileDialogSettings& settings) override;
};

// Qt name filters for a bar-separated filter; "*.*" matches every name.
QStringList NameFilters(const QString& barSeparated);

}  // namespace velna::ui
