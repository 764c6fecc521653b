// The modal parts of the dialog's user interface: message boxes and nested
// modal dialogs. Tests substitute their own to read what was shown and to
// answer for the user.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace solve {

class ModalUi {
 public:
  virtual ~ModalUi() = default;
  // A message box with an exclamation icon and an OK button, captioned with
  // the application name; returns when the user has closed it.
  virtual void Alert(QWidget* parent, const QString& text) = 0;
  // Runs `dialog` modally and returns its result code.
  virtual int RunModal(QDialog& dialog) = 0;
};

// The real thing: QMessageBox and QDialog::exec.
class QtModalUi : public ModalUi {
 public:
  void Alert(QWidget* parent, const QString& text) override;
  int RunModal(QDialog& dialog) override;
};

}  // namespace solve
