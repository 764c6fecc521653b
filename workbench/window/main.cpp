// Velna Elimination: the main window's load handler runs the whole start.
#include <QtWidgets/QApplication>

#include <cstdio>

#include "workbench/window/command_line.h"
#include "workbench/window/main/velna.h"
#include "workbench/window/platform/display_guard.h"
#include "workbench/window/workbench_extras.h"

namespace {

QStringList Arguments(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  return args;
}

// Help, version and usage errors need no display.
int Answer(const velna::ui::CommandLine& line) {
  using Action = velna::ui::CommandLine::Action;
  switch (line.action) {
    case Action::kHelp:
      std::fputs(velna::ui::HelpText().toLocal8Bit().constData(), stdout);
      return 0;
    case Action::kVersion:
      std::fputs(velna::ui::VersionText().toLocal8Bit().constData(), stdout);
      return 0;
    case Action::kUsageError:
      std::fprintf(stderr, "velna-elimination: %s\nTry 'velna-elimination --help'.\n",
                   line.error.toLocal8Bit().constData());
      return 2;
    case Action::kStart:
      break;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's own options (-platform, -style ...) are still on the line here.
  const velna::ui::CommandLine early = velna::ui::ParseCommandLine(Arguments(argc, argv));
  if (early.action == velna::ui::CommandLine::Action::kHelp ||
      early.action == velna::ui::CommandLine::Action::kVersion) {
    return Answer(early);
  }
  velna::ui::DisplayGuard guard;
  QApplication app(argc, argv);
  guard.Release();
  const velna::ui::CommandLine line = velna::ui::ParseCommandLine(Arguments(argc, argv));
  if (const int status = Answer(line); status >= 0) return status;

  // Docks and task switchers match the window to the desktop entry by these.
  QApplication::setApplicationName(QStringLiteral("velna-elimination"));
  QGuiApplication::setDesktopFileName(QStringLiteral(VELNA_APP_ID));
  velna::ui::Velna velna;
  // The tray icon, About, Help and the exit prompt, ready before the first resize.
  velna::ui::WorkbenchExtras extras(velna);
  velna::ui::StartWorkbench(velna, line.file);
  if (velna.WasClosed()) return 0;
  return app.exec();
}
