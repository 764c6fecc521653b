// The main window's side of the notification-area icon: the resize handler
// that hides the minimized window into the tray and takes it out again,
// `Delete_Icon`, the icon's notifications and the hidden menu `mnuHidden`
// as its pop-up. Where the desktop shows no icon the window just stays
// minimized, so it can still be reached.
//
//   TrayHandler tray(velna, velna, shell, TipTextOf(author));
//   QObject::connect(&velna, &Velna::resized, &tray, &TrayHandler::Form_Resize);
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>

#include "workbench/window/main/velna_controls.h"
#include "workbench/window/tray/tray_icon_record.h"

class QMainWindow;

namespace velna::ui {

class ShellNotify;

class TrayHandler : public QObject {
  Q_OBJECT

 public:
  // `controls` holds the window's menus; `tip` is at most 63 characters.
  TrayHandler(QMainWindow& window, const VelnaControls& controls, ShellNotify& shell, QString tip);
  ~TrayHandler() override;

  // The resize handler: in the tray while minimized, out of it otherwise.
  void Form_Resize();
  // Removes the icon; harmless when there is none.
  void Delete_Icon();
  // A notification from the icon: the callback message and the mouse code.
  void Form_Notify(std::uint32_t message, std::uint32_t code);
  void mnuRestore_Click();

  std::uint32_t WindowHandle() const { return hWnd_; }
  bool InTray() const { return inTray_; }

  // The record the icon was last added with.
  TrayIconRecord trayIconData;

 private:
  std::uint32_t IconHandle();
  void Restore();

  QMainWindow& window_;
  VelnaControls controls_;
  ShellNotify& shell_;
  QString tip_;
  std::uint32_t hWnd_;
  std::uint32_t hIcon_ = 0;
  qint64 iconKey_ = 0;
  bool inTray_ = false;
};

}  // namespace velna::ui
