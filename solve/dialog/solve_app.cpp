// The pipeline is the real one here; tests build the dialog with their own.
#include "solve/dialog/solve_app.h"

#include "solve/core/pipeline.h"
#include "solve/dialog/modal_ui.h"
#include "solve/dialog/solve_dialog.h"

namespace solve {

SolveApp::SolveApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Solve"));
  setApplicationVersion(QStringLiteral("1.0.0.1"));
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
