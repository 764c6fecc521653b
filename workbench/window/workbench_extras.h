// Ties the tray icon, About, Help, the Steps window and the exit sequence to
// the main window:
// the resize handler on every resize, the Help and pop-up menu entries, and
// the exit sequence on every way out (File, Exit, the pop-up's Exit, the
// close box, the end of the desktop session).
//
//   Velna velna;
//   WorkbenchExtras extras(velna);  // the desktop's tray, the user's settings
//   velna.Load();
#pragma once

#include <QtCore/QObject>

#include <memory>

#include "workbench/window/about/scroll_window.h"
#include "workbench/window/steps/steps_window.h"

class QCloseEvent;
class QSessionManager;
class QSettings;

namespace velna::ui {

class HelpMenu;
class ShellNotify;
class TrayHandler;
class Velna;

// What the extras use from outside; null or empty members mean the real thing.
struct ExtrasServices {
  ShellNotify* shell = nullptr;   // the desktop's notification area
  QSettings* settings = nullptr;  // the user's settings
  TickerFactory ticker;           // a 100 ms timer for the banner
  StepsServices steps;            // the Steps window's progress delay
};

class WorkbenchExtras : public QObject {
  Q_OBJECT

 public:
  explicit WorkbenchExtras(Velna& window, ExtrasServices services = {});
  ~WorkbenchExtras() override;

  TrayHandler& Tray() { return *tray_; }
  HelpMenu& Menu() { return *menu_; }
  StepsWindow& Steps() { return *steps_; }

  // The exit sequence; false when the user chose to stay.
  bool QueryUnload();

 private:
  void OnClosing(QCloseEvent* event);
  void OnCommitData(QSessionManager& manager);
  void Finish();

  Velna& window_;
  std::unique_ptr<ShellNotify> ownShell_;
  std::unique_ptr<TrayHandler> tray_;
  std::unique_ptr<HelpMenu> menu_;
  std::unique_ptr<StepsWindow> steps_;
  bool finished_ = false;  // the exit sequence has run to its end
};

}  // namespace velna::ui
