// The stand-in shell, the hand-fired ticker and the started window.
#include "workbench/window/testing/desktop_fixture.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace velna::ui::test {

void FakeShell::Click(std::uint32_t code) {
  QVERIFY2(!shown_.empty(), "no icon to click");
  Notify(shown_.back(), code);
}

bool FakeShell::ShowIcon(IconKey key, const QIcon& shownIcon, const QString& shownTip) {
  if (!available) return false;
  ++adds;
  shown_.push_back(key);
  mostAtOnce = std::max(mostAtOnce, shown_.size());
  tip = shownTip;
  icon = shownIcon;
  return true;
}

void FakeShell::RemoveIcon(IconKey key) {
  // Counts calls, even for a key that is not on show.
  ++removes;
  shown_.erase(std::remove(shown_.begin(), shown_.end(), key), shown_.end());
}

void ManualTicker::Fire(int count) {
  // Checked before each tick, so a slot that stops the ticker ends the burst.
  for (int i = 0; i < count && running_; ++i) emit tick();
}

ExtrasBench::ExtrasBench(bool trayAvailable, bool realShell) : previousFolder(QDir::currentPath()) {
  QDir::setCurrent(folder.path());
  shell.available = trayAvailable;
  settings = std::make_unique<QSettings>(folder.filePath("velna.ini"), QSettings::IniFormat);
  settings->setValue("About/Credit", "Test Credit");
  settings->setValue("About/Address", "test.example");
  settings->setValue("About/Site", "site.example/velna");
  settings->setValue("About/Email", "mail@site.example");
  window = std::make_unique<Velna>(VelnaServices{&clock, &dialogs, [] {}});
  ExtrasServices services;
  services.shell = realShell ? nullptr : &shell;
  services.settings = settings.get();
  services.ticker = [this] {
    auto ticker = std::make_unique<ManualTicker>();
    // The caller owns the ticker; the QPointer kept here turns null when it is destroyed.
    tickers.emplace_back(ticker.get());
    return ticker;
  };
  extras = std::make_unique<WorkbenchExtras>(*window, std::move(services));
  window->Load();
  QApplication::setActiveWindow(window.get());
  if (!QTest::qWaitForWindowActive(window.get())) qWarning("main window not active");
}

ExtrasBench::~ExtrasBench() {
  // The extras were built on the window, so they go first.
  extras.reset();
  window.reset();
  QDir::setCurrent(previousFolder);
}

void ExtrasBench::Minimize() {
  // Adding the flag keeps the others, such as maximized.
  window->setWindowState(window->windowState() | Qt::WindowMinimized);
}

}  // namespace velna::ui::test
