// Velna Elimination: the main window's load handler runs the whole start.
#include <QtWidgets/QApplication>

#include "velna.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  velna::ui::Velna velna;
  velna.Load();
  if (velna.WasClosed()) return 0;
  return app.exec();
}
