// Stand-ins for the user and the clock in the window tests, and a fixture
// that starts the main window instantly in a temporary current folder.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "workbench/window/main/velna.h"
#include "workbench/window/platform/display_folder.h"
#include "workbench/window/platform/user_dialogs.h"
#include "workbench/window/platform/wait.h"

namespace velna::ui::test {

using ui::StepClock;

// Answers message boxes and file dialogs from queues and records each call.
class ScriptedDialogs final : public UserDialogs {
 public:
  struct Message {
    QString text;
    int style;
    QString title;
  };
  struct FileRequest {
    FileDialogKind kind;
    FileDialogSettings settings;
  };

  int MessageBox(QWidget* parent, const QString& text, int style, const QString& title) override;
  std::optional<QString> AskFileName(QWidget* parent, FileDialogKind kind,
                                     const FileDialogSettings& settings) override;

  std::deque<int> buttons;           // IDOK when empty
  std::function<void()> whileShown;  // what happens while a message box is up
  std::deque<QString> fileNames;     // an empty name, or none left: cancelled
  std::vector<Message> messages;
  std::vector<FileRequest> fileRequests;
};

// Folders as the test sets them: whether the working folder can be written
// is a setting, so no read-only folder is needed (root could write to it).
class FixedFolders final : public Folders {
 public:
  QString WorkingFolder() override { return QDir::currentPath(); }
  bool CanWrite(const QString& folder) override {
    ++checks;
    return workingFolderWritable || folder != WorkingFolder();
  }
  QString StateFolder() override { return stateFolder; }

  bool workingFolderWritable = true;
  QString stateFolder;
  int checks = 0;  // calls of CanWrite
};

// A started main window, shown and active, in a fresh current folder.
struct Workbench {
  // `folders` null: the real file system's answers.
  explicit Workbench(Folders* folders = nullptr);
  ~Workbench();
  Velna& operator*() { return *window; }
  Velna* operator->() { return window.get(); }

  QTemporaryDir folder;
  QString previousFolder;
  StepClock clock;
  ScriptedDialogs dialogs;
  std::unique_ptr<Velna> window;
};

// Types `text` into the widget as key presses.
void Type(QWidget* widget, const QString& text);
// Stores a value with Ok as the user would: type it, press Enter.
void Enter(Velna& w, const QString& value);
// Gives the widget the focus as Tab would, so its focus handlers run.
void Focus(QWidget* widget);

}  // namespace velna::ui::test
