// The workbench's command line: velna-elimination [--help | --version | FILE].
//
//   velna::ui::CommandLine line = velna::ui::ParseCommandLine({"--version"});
//   // line.action == kVersion
//   velna::ui::CommandLine open = velna::ui::ParseCommandLine({"m.vln"});
//   // open.action == kStart, open.file == "m.vln"
//
// --help and --version win over everything else on the line, so they answer
// even where the rest would be an error or no display can be opened. "--"
// ends the options, so a file whose name begins with "-" can be given.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace velna::ui {

class Velna;

struct CommandLine {
  enum class Action { kStart, kHelp, kVersion, kUsageError };
  Action action = Action::kStart;
  QString file;   // a workspace file to open after start-up; empty: none
  QString error;  // for kUsageError: what is wrong, for the user
};

// `args` excludes the program name (and the options Qt took for itself).
CommandLine ParseCommandLine(const QStringList& args);

QString HelpText();
QString VersionText();

// The start-up sequence, then the file of the command line opened as File,
// Open opens a chosen file: a failure shows Open's message and leaves the
// workspace as start-up made it. A relative name is taken from the current
// folder at the time of the call.
void StartWorkbench(Velna& window, const QString& file);

}  // namespace velna::ui
