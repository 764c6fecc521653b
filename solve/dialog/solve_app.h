// The application object: names the program (the caption of its message
// boxes), runs the one modal dialog and ends when it closes.
#pragma once

#include <QApplication>

namespace solve {

class SolveApp : public QApplication {
  Q_OBJECT

 public:
  SolveApp(int& argc, char** argv);
  ~SolveApp() override;

  // Runs the dialog to its end; returns the process's exit code.
  int InitInstance();
};

}  // namespace solve
