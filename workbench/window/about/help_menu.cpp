// About and How To Use, and the unloading of their windows at exit.
#include "workbench/window/about/help_menu.h"

#include <QtWidgets/QProgressBar>
#include <QtWidgets/QWidget>

#include "workbench/window/about/help_window.h"
#include "workbench/window/main/splash.h"

namespace velna::ui {

HelpMenu::HelpMenu(QWidget* mainWindow, AboutSplash splash, QString bannerMessage,
                   TickerFactory ticker)
    : mainWindow_(mainWindow),
      splash_(std::move(splash)),
      bannerMessage_(std::move(bannerMessage)),
      ticker_(std::move(ticker)) {}

HelpMenu::~HelpMenu() {
  delete scroll_.data();
  delete help_.data();
}

void HelpMenu::mnuAbout_Click() {
  if (Splash* splash = splash_.load ? splash_.load() : nullptr) {
    splash->show();
    splash->setEnabled(true);
    splash->Progress()->hide();
  }
  // A banner already open keeps its place in the text. One that was closed
  // is only waiting to be deleted: the next About starts a fresh banner.
  if (scroll_ && scroll_->isHidden()) {
    scroll_->deleteLater();
    scroll_ = nullptr;
  }
  if (!scroll_) scroll_ = new Scroll(bannerMessage_, ticker_());
  scroll_->show();
  scroll_->raise();
}

void HelpMenu::mnuHow_Click() {
  if (mainWindow_ != nullptr) mainWindow_->hide();
  if (!help_) help_ = new Help(mainWindow_);
  help_->show();
  help_->raise();
}

void HelpMenu::Unload() {
  if (splash_.unload) splash_.unload();
  // Deleted rather than closed: closing Help would bring the main window back.
  delete scroll_.data();
  delete help_.data();
}

}  // namespace velna::ui
