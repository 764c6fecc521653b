/*
 * Turns the program's arguments into one CommandLine value, holds the help and version texts, and
 * runs the start-up with an optional file after it. Parsing is a single pass: help or version ends
 * it at once, while errors are only noted and reported after the last argument. The caller acts on
 * the result and passes its file to StartWorkbench once a window exists.
 */
#include "workbench/window/command_line.h"

#include <QtCore/QFileInfo>

#include "workbench/window/main/velna.h"

namespace velna::ui {
namespace {

CommandLine UsageError(const QString& error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = error;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& args) {
  QStringList files;
  bool options = true;
  QString unknown;
  for (const QString& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      CommandLine line;
      line.action = CommandLine::Action::kHelp;
      return line;
    } else if (options && arg == "--version") {
      CommandLine line;
      line.action = CommandLine::Action::kVersion;
      return line;
    } else if (options && arg.startsWith('-') && arg != "-") {
      // Only the first unknown option is kept, and its error waits for the end of the loop: in
      // "--bogus a b -h" the -h is still reached and answered.
      if (unknown.isEmpty()) unknown = arg;
    } else {
      // Takes plain names, a lone "-", and after "--" everything, even a second "--".
      files.append(arg);
    }
  }
  if (!unknown.isEmpty()) return UsageError("unknown option " + unknown);
  if (files.size() > 1) return UsageError("one workspace file at most");
  CommandLine line;
  if (!files.isEmpty()) line.file = files.front();
  return line;
}

QString HelpText() {
  return QStringLiteral(
      "Usage: velna-elimination [FILE]\n"
      "\n"
      "Velna Elimination, a workbench for square systems of linear equations\n"
      "[A][X]=[B]: type A and B cell by cell, press Solve, read X.\n"
      "\n"
      "  FILE       a workspace file (.vln) to open once the window is up, as\n"
      "             File, Open would\n"
      "  --version  print the version and exit\n"
      "  -h, --help print this text and exit\n"
      "\n"
      "The display files MatrixA.txt and MatrixB.txt are written to the current\n"
      "folder, or to $XDG_STATE_HOME/Tarnwick Partners/Velna Elimination\n"
      "(~/.local/state/... when unset) when the current folder can't be written.\n");
}

QString VersionText() {
  return QStringLiteral("velna-elimination " VELNA_VERSION "\n");
}

void StartWorkbench(Velna& window, const QString& file) {
  // The dialogs give full paths, and the caption shows one; so does this.
  const QString path = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
  window.Load();
  // The window may already be closed when Load returns; then no file may be opened in it.
  if (window.WasClosed() || path.isEmpty()) return;
  window.OpenFile(path);
}

}  // namespace velna::ui
