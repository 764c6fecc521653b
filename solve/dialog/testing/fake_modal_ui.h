// Test stand-in for the modal UI: records every message and every nested
// dialog, answering OK at once as a user would.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QStringList>

#include "solve/dialog/modal_ui.h"

namespace solve {

class FakeModalUi : public ModalUi {
 public:
  struct Shown {
    QString title;
    QStringList labels;  // texts of the dialog's labels, in creation order
    bool hasPicture = false;
  };

  void Alert(QWidget* /*parent*/, const QString& text) override { alerts << text; }

  int RunModal(QDialog& dialog) override {
    Shown shown{dialog.windowTitle(), {}, false};
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) shown.hasPicture = true;
      if (!label->text().isEmpty()) shown.labels << label->text();
    }
    dialogs.push_back(shown);
    return QDialog::Accepted;
  }

  QStringList alerts;
  std::vector<Shown> dialogs;
};

}  // namespace solve
