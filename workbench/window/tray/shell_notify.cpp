// Bookkeeping of the icons in the notification area and the Qt tray behind it.
#include "workbench/window/tray/shell_notify.h"

#include <QtWidgets/QWidget>

namespace velna::ui {

namespace {

// The cast comes before the shift because shifting a 32-bit value by 32 is undefined. hWnd 0x100
// with uID 1 gives 0x100000001, so equal uIDs of different windows get different keys.
std::uint64_t KeyOf(std::uint32_t hWnd, std::uint32_t uID) {
  return (static_cast<std::uint64_t>(hWnd) << 32) | uID;
}

}  // namespace

std::uint32_t ShellNotify::RegisterWindow(NotifySink sink) {
  // Windows and icons draw from one counter that starts at 0x100: a first window gets 0x100, an
  // icon registered next 0x101. TrayHandler uses 0, below that start, for an icon it has not
  // registered yet.
  const std::uint32_t handle = nextHandle_++;
  windows_[handle] = std::move(sink);
  return handle;
}

void ShellNotify::UnregisterWindow(std::uint32_t hWnd) {
  for (auto it = present_.begin(); it != present_.end();) {
    if (it->second.hWnd == hWnd) {
      // RemoveIcon takes its key from the entry, so it runs before the erase. The erase hands back
      // the next iterator because the old one is no longer valid.
      RemoveIcon(it->first);
      it = present_.erase(it);
    } else {
      ++it;
    }
  }
  windows_.erase(hWnd);
}

std::uint32_t ShellNotify::RegisterIcon(const QIcon& icon) {
  const std::uint32_t handle = nextHandle_++;
  icons_[handle] = icon;
  return handle;
}

bool ShellNotify::Shell_NotifyIconA(std::uint32_t message, const TrayIconRecord& record) {
  if (record.cbSize != kTrayIconRecordSize || windows_.count(record.hWnd) == 0) return false;
  const IconKey key = KeyOf(record.hWnd, record.uID);
  switch (message) {
    case NIM_ADD:
      return Add(key, record);
    case NIM_DELETE:
      return Delete(key);
    default:
      return false;
  }
}

bool ShellNotify::HasIcon(std::uint32_t hWnd, std::uint32_t uID) const {
  return present_.count(KeyOf(hWnd, uID)) != 0;
}

bool ShellNotify::Add(IconKey key, const TrayIconRecord& record) {
  if (present_.count(key) != 0) return false;
  QIcon icon;
  if ((record.uFlags & NIF_ICON) != 0) {
    const auto it = icons_.find(record.hIcon);
    // An unknown handle leaves the icon null and lets ShowIcon decide; QtTrayShell refuses a null
    // icon.
    if (it != icons_.end()) icon = it->second;
  }
  QString tip;
  if ((record.uFlags & NIF_TIP) != 0) tip = QString::fromLatin1(TipText(record));
  if (!ShowIcon(key, icon, tip)) return false;
  // Recorded only after ShowIcon succeeds, so a refused icon leaves no entry behind and a later
  // NIM_ADD can try again.
  present_[key] = {record.hWnd, record.uCallbackMessage, (record.uFlags & NIF_MESSAGE) != 0};
  return true;
}

bool ShellNotify::Delete(IconKey key) {
  if (present_.erase(key) == 0) return false;
  RemoveIcon(key);
  return true;
}

void ShellNotify::Notify(IconKey key, std::uint32_t code) {
  const auto it = present_.find(key);
  if (it == present_.end() || !it->second.wantsMessages) return;
  const auto window = windows_.find(it->second.hWnd);
  if (window == windows_.end() || !window->second) return;
  // Copies: the sink may well delete this very icon.
  const NotifySink sink = window->second;
  sink(it->second.callbackMessage, code);
}

std::uint32_t CodeForActivation(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return WM_LBUTTONUP;
    case QSystemTrayIcon::DoubleClick:
      return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
      return WM_RBUTTONUP;
    case QSystemTrayIcon::MiddleClick:
      return WM_MBUTTONUP;
    default:
      return WM_MOUSEMOVE;
  }
}

void QtTrayShell::LaterDelete::operator()(QSystemTrayIcon* icon) const {
  // The icon may be removed from inside its own activation signal.
  icon->hide();
  // Cuts the lambda that holds the shell pointer, so an icon still waiting for its deferred
  // deletion cannot call into a shell that is already gone.
  icon->disconnect();
  icon->deleteLater();
}

QtTrayShell::QtTrayShell() = default;

QtTrayShell::~QtTrayShell() = default;

bool QtTrayShell::ShowIcon(IconKey key, const QIcon& icon, const QString& tip) {
  // Without an area or a picture the icon could not be clicked: refuse it.
  if (!QSystemTrayIcon::isSystemTrayAvailable() || icon.isNull()) return false;
  std::unique_ptr<QSystemTrayIcon, LaterDelete> tray(new QSystemTrayIcon(icon));
  tray->setToolTip(tip);
  // The lambda captures the key and not the icon, so Notify looks the entry up afresh at each
  // activation.
  QObject::connect(tray.get(), &QSystemTrayIcon::activated, tray.get(),
                   [this, key](QSystemTrayIcon::ActivationReason reason) {
                     Notify(key, CodeForActivation(reason));
                   });
  tray->show();
  // On this return `tray` still owns the icon, and LaterDelete hides it and schedules its
  // deletion.
  if (!tray->isVisible()) return false;
  trays_[key] = std::move(tray);
  return true;
}

void QtTrayShell::RemoveIcon(IconKey key) {
  // Erasing the entry runs LaterDelete; a key without an entry is ignored.
  trays_.erase(key);
}

void SetForegroundWindow(QWidget* window) {
  if (window == nullptr) return;
  window->raise();
  window->activateWindow();
}

}  // namespace velna::ui
