// The `Help` window: a worked example of two equations laid out in labels,
// with a picture and an OK button. OK hides it and shows the main window
// again; so do Enter (OK is the default button), Esc and its close box, so
// the workbench is never left without a window on screen.
#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

namespace velna::ui {

class Help : public QDialog {
  Q_OBJECT

 public:
  // `mainWindow` is shown again when Help goes away.
  explicit Help(QWidget* mainWindow);

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QPushButton* OKButton = nullptr;

  void OKButton_Click();

  // Esc and the close box leave Help as OK does.
  void reject() override;

 private:
  QWidget* mainWindow_;
};

}  // namespace velna::ui
