// Renders the Solve dialog in its start state, and optionally the About box,
// into PNG files for the README:
//   QT_QPA_PLATFORM=offscreen solve-screenshot docs/solve.png [about.png]
#include <cstdio>

#include <QPixmap>

#include "solve/dialog/about_dialog.h"
#include "solve/dialog/modal_ui.h"
#include "solve/dialog/solve_app.h"
#include "solve/dialog/solve_dialog.h"

namespace {

bool Save(QWidget& widget, const char* path) {
  widget.show();
  QApplication::processEvents();
  if (widget.grab().save(QString::fromLocal8Bit(path))) return true;
  std::fprintf(stderr, "cannot write %s\n", path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s DIALOG.png [ABOUT.png]\n", argv[0]);
    return 2;
  }
  solve::SolveApp app(argc, argv);
  solve::QtModalUi ui;
  solve::SolveDialog dialog(ui, &solve::RunPipeline);
  if (!Save(dialog, argv[1])) return 1;
  if (argc == 3) {
    solve::AboutDialog about(&dialog);
    if (!Save(about, argv[2])) return 1;
  }
  return 0;
}
