// The shell's side of the notification-area icon. Windows and icons are known
// to it by 32-bit handles, as in the icon record; adding and deleting go
// through Shell_NotifyIconA, and the icon's mouse codes come back to the
// window's sink with the record's callback message. QtTrayShell shows the
// icon with QSystemTrayIcon; tests derive their own shell from ShellNotify.
//
//   QtTrayShell shell;
//   std::uint32_t hwnd = shell.RegisterWindow([](std::uint32_t msg, std::uint32_t code) {...});
//   std::uint32_t hicon = shell.RegisterIcon(window.windowIcon());
//   shell.Shell_NotifyIconA(NIM_ADD, MakeIconData(hwnd, 1, kNifAll, WM_MOUSEMOVE, hicon, tip));
#pragma once

#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtWidgets/QSystemTrayIcon>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "workbench/window/tray/tray_icon_record.h"

class QWidget;

namespace velna::ui {

// A window's receiver of icon notifications: (callback message, mouse code).
using NotifySink = std::function<void(std::uint32_t message, std::uint32_t code)>;

class ShellNotify {
 public:
  ShellNotify() = default;
  ShellNotify(const ShellNotify&) = delete;
  ShellNotify& operator=(const ShellNotify&) = delete;
  virtual ~ShellNotify() = default;

  std::uint32_t RegisterWindow(NotifySink sink);
  // Takes the window's icons out of the area as well.
  void UnregisterWindow(std::uint32_t hWnd);
  std::uint32_t RegisterIcon(const QIcon& icon);

  // NIM_ADD shows the icon (hWnd, uID) unless it is already there; NIM_DELETE
  // removes it. False when nothing was done (unknown window, no such icon,
  // the desktop could not show it).
  bool Shell_NotifyIconA(std::uint32_t message, const TrayIconRecord& record);

  bool HasIcon(std::uint32_t hWnd, std::uint32_t uID) const;
  std::size_t IconCount() const { return present_.size(); }

 protected:
  using IconKey = std::uint64_t;  // hWnd in the high half, uID in the low

  virtual bool ShowIcon(IconKey key, const QIcon& icon, const QString& tip) = 0;
  virtual void RemoveIcon(IconKey key) = 0;
  // The mouse `code` happened on icon `key`: tell its window, if it asked.
  void Notify(IconKey key, std::uint32_t code);

 private:
  struct Present {
    std::uint32_t hWnd;
    std::uint32_t callbackMessage;
    bool wantsMessages;
  };
  bool Add(IconKey key, const TrayIconRecord& record);
  bool Delete(IconKey key);

  std::map<std::uint32_t, NotifySink> windows_;
  std::map<std::uint32_t, QIcon> icons_;
  std::map<IconKey, Present> present_;
  std::uint32_t nextHandle_ = 0x100;
};

// The icon's activation as the mouse code a tray sends: left release 514,
// double click 515, right release 517, middle release 520; anything else is
// plain movement (512).
std::uint32_t CodeForActivation(QSystemTrayIcon::ActivationReason reason);

// The desktop's notification area through QSystemTrayIcon.
class QtTrayShell : public ShellNotify {
 public:
  QtTrayShell();
  ~QtTrayShell() override;

 protected:
  bool ShowIcon(IconKey key, const QIcon& icon, const QString& tip) override;
  void RemoveIcon(IconKey key) override;

 private:
  struct LaterDelete {
    void operator()(QSystemTrayIcon* icon) const;
  };
  std::map<IconKey, std::unique_ptr<QSystemTrayIcon, LaterDelete>> trays_;
};

// Raises the window and gives it the keyboard focus.
void SetForegroundWindow(QWidget* window);

}  // namespace velna::ui
