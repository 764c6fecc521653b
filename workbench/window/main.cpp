// Velna Elimination: the main window's load handler runs the whole start.
#include <QtWidgets/QApplication>

#include "workbench/window/main/velna.h"
#include "workbench/window/workbench_extras.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  velna::ui::Velna velna;
  // The tray icon, About, Help and the exit prompt, ready before the first resize.
  velna::ui::WorkbenchExtras extras(velna);
  velna.Load();
  if (velna.WasClosed()) return 0;
  return app.exec();
}
