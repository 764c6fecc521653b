// Minimize into the notification area, restore from it, and the icon's menu.
#include "workbench/window/tray/tray_handler.h"

#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "workbench/window/platform/pictures.h"
#include "workbench/window/platform/platform_layer.h"
#include "workbench/window/tray/shell_notify.h"

namespace velna::ui {

namespace {

constexpr std::uint32_t kIconId = 1;
constexpr int kHiddenBarIndex = 2;

}  // namespace

TrayHandler::TrayHandler(QMainWindow& window, const VelnaControls& controls, ShellNotify& shell,
                         QString tip)
    : window_(window), controls_(controls), shell_(shell), tip_(std::move(tip)) {
  hWnd_ = shell_.RegisterWindow(
      [this](std::uint32_t message, std::uint32_t code) { Form_Notify(message, code); });
  if (controls_.mnuRestore != nullptr)
    connect(controls_.mnuRestore, &QAction::triggered, this, &TrayHandler::mnuRestore_Click);
  // The pop-up's Save follows the File menu's, whoever changes that.
  if (controls_.mnuSave != nullptr && controls_.mnuSave2 != nullptr) {
    controls_.mnuSave2->setEnabled(controls_.mnuSave->isEnabled());
    connect(controls_.mnuSave, &QAction::enabledChanged, controls_.mnuSave2, &QAction::setEnabled);
  }
}

TrayHandler::~TrayHandler() {
  shell_.UnregisterWindow(hWnd_);
}

std::uint32_t TrayHandler::IconHandle() {
  const QIcon icon = window_.windowIcon();
  if (hIcon_ == 0 || icon.cacheKey() != iconKey_) {
    hIcon_ = shell_.RegisterIcon(icon);
    iconKey_ = icon.cacheKey();
  }
  return hIcon_;
}

void TrayHandler::Form_Resize() {
  QMenu* hidden = controls_.mnuHidden;
  if (window_.isMinimized()) {
    if (inTray_) return;  // one icon for one minimizing
    trayIconData = MakeIconData(hWnd_, kIconId, kNifAll, WM_MOUSEMOVE, IconHandle(),
                                tip_.toLatin1().toStdString());
    // No icon means no way back from a hidden window: stay minimized instead.
    if (!shell_.Shell_NotifyIconA(NIM_ADD, trayIconData)) return;
    inTray_ = true;
    window_.hide();
    if (hidden != nullptr) hidden->menuAction()->setVisible(true);
    QMenuBar* bar = window_.menuBar();
    SetMenuBitmapAt(bar, kHiddenBarIndex, 0, Picture4());
    SetMenuBitmapAt(bar, kHiddenBarIndex, 2, Picture1());
    SetMenuBitmapAt(bar, kHiddenBarIndex, 4, Picture3());
    SetMenuBitmapAt(bar, kHiddenBarIndex, 6, Picture2());
  } else {
    Delete_Icon();
    if (hidden != nullptr) hidden->menuAction()->setVisible(false);
  }
}

void TrayHandler::Delete_Icon() {
  shell_.Shell_NotifyIconA(NIM_DELETE, MakeIconData(hWnd_, kIconId, kNifAll, 1, IconHandle(), ""));
  inTray_ = false;
}

void TrayHandler::Restore() {
  // Back to normal, not to a maximized state from before the minimizing.
  // Leaving the minimized state runs the resize handler, which takes the
  // icon away; run it here too in case the state was already normal.
  window_.setWindowState(window_.windowState() &
                         ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  if (inTray_) Form_Resize();
}

void TrayHandler::Form_Notify(std::uint32_t message, std::uint32_t code) {
  if (message != WM_MOUSEMOVE) return;
  switch (code) {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      Restore();
      SetForegroundWindow(&window_);
      window_.show();
      SetForegroundWindow(&window_);
      break;
    case WM_RBUTTONUP:
      SetForegroundWindow(&window_);
      if (controls_.mnuHidden != nullptr) controls_.mnuHidden->popup(QCursor::pos());
      break;
    default:
      break;
  }
}

void TrayHandler::mnuRestore_Click() {
  Restore();
  window_.show();
  Delete_Icon();
}

}  // namespace velna::ui
