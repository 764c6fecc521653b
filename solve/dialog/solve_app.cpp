// The pipeline is the real one here; tests build the dialog with their own.
#include "solve/dialog/solve_app.h"

#include "solve/core/pipeline.h"
#include "solve/dialog/modal_ui.h"
#include "solve/dialog/solve_dialog.h"

namespace solve {

SolveApp::SolveApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Solve"));
  setApplicationVersion(QStringLiteral(SOLVE_VERSION));
  // Docks and task switchers match the window to the desktop entry by this.
  setDesktopFileName(QStringLiteral(SOLVE_APP_ID));
  setWindowIcon(SolveIcon());
}

SolveApp::~SolveApp() = default;

int SolveApp::InitInstance() {
  QtModalUi ui;
  SolveDialog dialog(ui, &RunPipeline);
  dialog.exec();
  return 0;
}

}  // namespace solve
