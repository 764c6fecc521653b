// Renders the main window with a small worked system into a PNG for the
// README: velna-screenshot OUTPUT.png (run it in a scratch folder; the
// display files are written to the current folder).
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <cstdio>

#include "workbench/window/main/velna.h"
#include "workbench/window/platform/wait.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  velna::ui::StepClock clock(1.0);
  velna::ui::Velna w({&clock, nullptr, [] {}});
  w.Load();
  const auto enter = [&](const char* value) {
    w.txtValue->setText(value);
    w.cmdEnterValue->click();
  };
  for (const char* v : {"2", "1", "1", "3"}) enter(v);
  w.OptB->click();
  for (const char* v : {"5", "10"}) enter(v);
  w.cmdEvaluate->click();
  w.OptA->click();
  w.activateWindow();
  QApplication::setActiveWindow(&w);
  w.txtValue->setFocus(Qt::TabFocusReason);
  app.processEvents();
  return w.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
