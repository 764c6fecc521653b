// The display files' folder over QDir and QFileInfo.
#include "workbench/window/platform/display_folder.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace velna::ui {

QString SystemFolders::WorkingFolder() {
  return QDir::currentPath();
}

// Both tests are needed: a plain file fails the first even when it can be written, and a missing
// path fails both.
bool SystemFolders::CanWrite(const QString& folder) {
  const QFileInfo info(folder);
  return info.isDir() && info.isWritable();
}

QString SystemFolders::StateFolder() {
  // An unset variable reads as an empty string, so unset and empty both take the home fallback.
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  // Relative values are invalid by the XDG rules and are ignored.
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.local/state";
  return base + "/Tarnwick Partners/Velna Elimination";
}

DisplayFolder ChooseDisplayFolder(Folders& folders) {
  if (folders.CanWrite(folders.WorkingFolder())) return {};
  const QString state = folders.StateFolder();
  // mkpath also creates missing parents and succeeds when the folder already exists, so repeated
  // runs need no check.
  QDir().mkpath(state);
  return {state, true};
}

QString DisplayFolderNotice(const QString& workingFolder, const QString& used) {
  // The two-argument arg() fills both markers in one pass, so a folder name that itself contains
  // "%2" stays intact.
  return QString(
             "The working folder %1 can't be written, so MatrixA.txt and MatrixB.txt are "
             "kept in %2.")
      .arg(QDir::toNativeSeparators(workingFolder), QDir::toNativeSeparators(used));
}

}  // namespace velna::ui
