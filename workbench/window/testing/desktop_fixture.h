// Stand-ins for the desktop in the tray, About, Help and exit tests: a shell
// that records the icon instead of showing it and sends mouse codes on
// request, a banner ticker fired by hand, and a started main window with the
// extras attached, in a temporary folder with its own settings file.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

#include "workbench/window/about/scroll_window.h"
#include "workbench/window/testing/window_fixture.h"
#include "workbench/window/tray/shell_notify.h"
#include "workbench/window/workbench_extras.h"

namespace velna::ui::test {

class FakeShell final : public ShellNotify {
 public:
  bool available = true;  // false: the desktop has no notification area
  int adds = 0;
  int removes = 0;
  std::size_t mostAtOnce = 0;
  QString tip;  // of the icon last shown
  QIcon icon;

  // The desktop reports mouse `code` on the icon now shown.
  void Click(std::uint32_t code);

 protected:
  bool ShowIcon(IconKey key, const QIcon& icon, const QString& tip) override;
  void RemoveIcon(IconKey key) override;

 private:
  std::vector<IconKey> shown_;
};

class ManualTicker final : public BannerTicker {
 public:
  void Start() override { running_ = true; }
  void Stop() override { running_ = false; }
  bool IsRunning() const override { return running_; }
  // `count` ticks, as far as the ticker is running.
  void Fire(int count);

 private:
  bool running_ = false;
};

// The main window, started, with the extras on it.
struct ExtrasBench {
  explicit ExtrasBench(bool trayAvailable = true, bool realShell = false);
  ~ExtrasBench();
  Velna& operator*() { return *window; }
  Velna* operator->() { return window.get(); }

  void Minimize();
  // The ticker of the banner window loaded last.
  ManualTicker* LastTicker() const { return tickers.empty() ? nullptr : tickers.back().data(); }

  QTemporaryDir folder;
  QString previousFolder;
  StepClock clock;
  ScriptedDialogs dialogs;
  FakeShell shell;
  std::unique_ptr<QSettings> settings;
  std::vector<QPointer<ManualTicker>> tickers;
  std::unique_ptr<Velna> window;
  std::unique_ptr<WorkbenchExtras> extras;
};

}  // namespace velna::ui::test
