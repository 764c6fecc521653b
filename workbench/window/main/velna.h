// The main window `Velna` of the workbench: the controls and menus, the start
// sequence, cell entry, the dimension fields, Solve, Open and Save, and whole
// matrices in and out (Import, Export, Paste Block, Copy A, B and X). Handlers
// are named after their control and event (txtCurrentRow_Change) and read the
// state they need from the controls afresh, as the window's design expects.
//
// Hook points for the tray icon, About, Help and the exit prompt:
//   - signal resized(): after every resize and every change of the window
//     state (minimized, maximized, normal), and when the window first shows;
//   - signal closing(QCloseEvent*): on every close request (File, Exit
//     included); a slot may call event->ignore() to keep the window open;
//   - the menu actions (mnuAbout, mnuHow, mnuRestore, mnuAbout2, mnuExit2,
//     mnuSave2) are public; mnuExit already closes the window, mnuSave2 runs
//     the File menu's Save.
//   - Save_File() for the exit prompt; LoadSplash()/UnloadSplash() for About.
//   - signal evaluated(): after every Solve, whether it succeeded or not; the
//     Steps window (File, Show Steps, enabled exactly when Save is) follows it.
//
// The class is one window, written in one file per concern:
//   velna.cpp             construction, menus, the splash, window events, key filter
//   velna_startup.cpp     Load: the start sequence paced by the splash's waits
//   velna_layout.cpp      the controls at their positions (BuildControls)
//   velna_entry.cpp       cell entry and navigation: Ok, option buttons, spinners
//   velna_dimensions.cpp  the dimension fields and re-dimensioning
//   velna_commands.cpp    Solve, Save and Open
//   velna_blocks.cpp      Paste Block, Copy A, B and X, Import and Export
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QMainWindow>

#include <functional>
#include <memory>
#include <optional>

#include "workbench/engine/workspace.h"
#include "workbench/window/main/splash.h"
#include "workbench/window/main/velna_controls.h"
#include "workbench/window/platform/display_folder.h"

class QCloseEvent;

namespace velna::ui {

class Clock;
class Folders;
class UserDialogs;

// What the window uses from outside; null members mean the real thing.
struct VelnaServices {
  Clock* clock = nullptr;          // the start-up waits (steady clock)
  UserDialogs* dialogs = nullptr;  // message boxes and file dialogs (Qt's)
  std::function<void()> yield;     // one pass of the event loop
  Folders* folders = nullptr;      // where the display files may go (the file system)
};

enum class SaveOutcome { Saved, Cancelled, Failed };

class Velna : public QMainWindow, public VelnaControls {
  Q_OBJECT

 public:
  explicit Velna(VelnaServices services = {}, QWidget* parent = nullptr);
  ~Velna() override;

  // The load handler: workspace, splash with its progress, show, menu bitmaps.
  void Load();

  // Writes the workspace to a file chosen in the save dialog. isDirty is
  // cleared and the caption changed only when the file was written.
  SaveOutcome Save_File();
  void mnuOpen_Click();
  // What Open does once the dialog has given `path`; also the way in for a
  // file named on the command line.
  void OpenFile(const QString& path);
  void mnuSave_Click() { Save_File(); }

  // Whole matrices in and out. Each refuses, with a message and changing
  // nothing, text that is not a block of numbers or does not fit; after a
  // change the boxes are rendered once and the workspace counts as edited.
  void mnuImport_Click();
  void mnuExport_Click();
  void mnuPasteBlock_Click();
  void mnuCopyA_Click();
  void mnuCopyB_Click();
  void mnuCopyX_Click();
  // The file or text the entries above would take from the dialog or the
  // clipboard; true when the workspace took it.
  bool ImportFile(const QString& path);
  bool PasteBlock(const QString& text);

  EquationWorkspace& Workspace() { return ws_; }
  UserDialogs& Dialogs() { return *dialogs_; }

  // The splash window: loaded (created and centred) on demand, null when
  // not loaded.
  Splash* SplashWindow() const { return splash_; }
  Splash* LoadSplash();
  void UnloadSplash();

  // True once a close request was let through.
  bool WasClosed() const { return closed_; }

  // Enables or disables both Save entries, and Show Steps with them.
  void SetSaveEnabled(bool enabled);
  // Enables or disables the entries that hand on the solution X.
  void SetSolutionCurrent(bool current);

 signals:
  void resized();
  void closing(QCloseEvent* event);
  void evaluated();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void SetMenuBitmaps();
  void ConnectHandlers();

  // Cell entry and navigation.
  void cmdEnterValue_Click();
  void OptA_Click();
  void OptB_Click();
  void txtCurrentRow_Change();
  void txtCurrentCol_Change();
  void VScrollRow_Change();
  void VScrollCol_Change();
  void txtValue_Change();
  void MatrixBox_GotFocus(MatrixBox* box);
  bool CheckEntryCell(double r, double c);
  void ResetXBox();
  bool OutputToTempFile();
  bool txtValue_Paste();
  void MarkEdited();

  // Dimension fields.
  void txtNumOfRow_Change();
  void txtNumOfCol_Change();
  void DimensionChange(QLineEdit* field, QLineEdit* other, QScrollBar* bar, QLineEdit* position);
  void DimensionGotFocus(QLineEdit* field);
  bool DimensionKeyPress(QLineEdit* field, int key);

  // Solve.
  void cmdEvaluate_Click();

  void ShowError(const QString& text, const QString& title);
  void RecolourFields();

  EquationWorkspace ws_;
  std::unique_ptr<Clock> ownClock_;
  std::unique_ptr<UserDialogs> ownDialogs_;
  std::unique_ptr<Folders> ownFolders_;
  Clock* clock_;
  UserDialogs* dialogs_;
  Folders* folders_;
  std::function<void()> yield_;
  QPointer<Splash> splash_;
  QString fileName_;      // the last path chosen in either workspace file dialog
  QString dataFileName_;  // the last path chosen for Import or Export
  bool closed_ = false;
  bool folderNoticeShown_ = false;  // the display files' other folder is named once
  // Where the display files go: chosen at the first render and again only
  // after a write there failed, not at every Ok.
  std::optional<DisplayFolder> displayFolder_;
};

}  // namespace velna::ui
