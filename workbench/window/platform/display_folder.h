// Where the display files go: the working folder while it can be written,
// otherwise a folder of the user's own (a program started from a desktop menu
// often runs in "/" or a read-only folder). The folder facts are injected so
// tests need neither a read-only folder nor the home folder.
//
//   SystemFolders folders;
//   DisplayFolder where = ChooseDisplayFolder(folders);
//   OutputToTempFile(ws, n, where.path.toStdString());  // "" = working folder
#pragma once

#include <QtCore/QString>

namespace velna::ui {

class Folders {
 public:
  virtual ~Folders() = default;
  virtual QString WorkingFolder() = 0;
  virtual bool CanWrite(const QString& folder) = 0;
  // The user's state folder for the workbench; it may not exist yet.
  virtual QString StateFolder() = 0;
};

// The process's current folder and $XDG_STATE_HOME (~/.local/state when
// unset) with the maker's and the program's name below it.
class SystemFolders final : public Folders {
 public:
  QString WorkingFolder() override;
  bool CanWrite(const QString& folder) override;
  QString StateFolder() override;
};

struct DisplayFolder {
  QString path;           // empty: the working folder itself
  bool fallback = false;  // the working folder could not be written
};

// The working folder when it can be written; otherwise the state folder,
// created when missing (if that fails too, writing there reports why).
DisplayFolder ChooseDisplayFolder(Folders& folders);

// The one-time notice that names the folder used instead of the working one.
QString DisplayFolderNotice(const QString& workingFolder, const QString& used);

}  // namespace velna::ui
