// Message boxes through QMessageBox, captioned with the application name as
// every framework message of the program is.
#include "solve/dialog/modal_ui.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace solve {

void QtModalUi::Alert(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                  parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

int QtModalUi::RunModal(QDialog& dialog) {
  return dialog.exec();
}

}  // namespace solve
