// The Help menu's entries and the windows they open: About shows the Splash
// picture (enabled, so a click hides it, and without its progress bar) and
// the `Scroll` banner; How To Use shows `Help` in place of the main window.
// The Splash belongs to the main window and is reached through two hooks.
//
//   HelpMenu menu(&velna, {[&] { return velna.LoadSplash(); }, [&] { velna.UnloadSplash(); }},
//                 BannerMessageOf(author), [] { return std::make_unique<TimerTicker>(); });
//   QObject::connect(velna.mnuAbout, &QAction::triggered, [&] { menu.mnuAbout_Click(); });
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

#include "workbench/window/about/help_window.h"
#include "workbench/window/about/scroll_window.h"

class QWidget;

namespace velna::ui {

class Splash;

struct AboutSplash {
  std::function<Splash*()> load;  // the loaded Splash, loading it first if needed
  std::function<void()> unload;
};

class HelpMenu {
 public:
  HelpMenu(QWidget* mainWindow, AboutSplash splash, QString bannerMessage, TickerFactory ticker);
  HelpMenu(const HelpMenu&) = delete;
  HelpMenu& operator=(const HelpMenu&) = delete;
  ~HelpMenu();  // unloads Scroll and Help

  void mnuAbout_Click();
  void mnuHow_Click();

  // Unloads Splash, then Scroll, then Help; those not loaded are left alone.
  void Unload();

  // Null while not loaded.
  Scroll* ScrollWindow() const { return scroll_; }
  Help* HelpWindow() const { return help_; }

 private:
  QWidget* mainWindow_;
  AboutSplash splash_;
  QString bannerMessage_;
  TickerFactory ticker_;
  QPointer<Scroll> scroll_;
  QPointer<Help> help_;
};

}  // namespace velna::ui
