// Connections between the main window and the tray, Help and exit pieces.
#include "workbench/window/workbench_extras.h"

#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QScreen>
#include <QtGui/QSessionManager>
#include <QtWidgets/QApplication>

#include <algorithm>

#include "workbench/window/about/banner_settings.h"
#include "workbench/window/about/exit_prompt.h"
#include "workbench/window/about/help_menu.h"
#include "workbench/window/main/text_bridge.h"
#include "workbench/window/main/velna.h"
#include "workbench/window/platform/user_dialogs.h"
#include "workbench/window/tray/shell_notify.h"
#include "workbench/window/tray/tray_handler.h"

namespace velna::ui {

WorkbenchExtras::WorkbenchExtras(Velna& window, ExtrasServices services) : window_(window) {
  ShellNotify* shell = services.shell;
  if (shell == nullptr) {
    ownShell_ = std::make_unique<QtTrayShell>();
    shell = ownShell_.get();
  }
  AuthorDetails author;
  if (services.settings != nullptr) {
    author = ReadAuthorDetails(*services.settings);
  } else {
    const QSettings user(QSettings::IniFormat, QSettings::UserScope, "Tarnwick Partners",
                         "Velna Elimination");
    author = ReadAuthorDetails(user);
  }
  TickerFactory ticker = services.ticker;
  if (!ticker) ticker = [] { return std::make_unique<TimerTicker>(); };

  tray_ = std::make_unique<TrayHandler>(window, window, *shell, TipTextOf(author));
  menu_ = std::make_unique<HelpMenu>(
      &window,
      AboutSplash{[&window] { return window.LoadSplash(); }, [&window] { window.UnloadSplash(); }},
      BannerMessageOf(author), std::move(ticker));

  connect(&window, &Velna::resized, tray_.get(), &TrayHandler::Form_Resize);
  connect(window.mnuAbout, &QAction::triggered, this, [this] { menu_->mnuAbout_Click(); });
  connect(window.mnuAbout2, &QAction::triggered, this, [this] { menu_->mnuAbout_Click(); });
  connect(window.mnuHow, &QAction::triggered, this, [this] { menu_->mnuHow_Click(); });
  connect(window.mnuExit2, &QAction::triggered, &window, &QWidget::close);
  steps_ = std::make_unique<StepsWindow>(window.Dialogs(), services.steps);
  const auto showSteps = [this] {
    if (!steps_->isVisible()) {
      // Over the main window, kept on its screen.
      QRect place(QPoint(), steps_->size());
      place.moveCenter(window_.frameGeometry().center());
      if (const QScreen* screen = window_.screen()) {
        const QRect room = screen->availableGeometry();
        place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() - place.width())));
        place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() - place.height())));
      }
      steps_->move(place.topLeft());
    }
    steps_->ShowFor(window_.Workspace(), Number(window_.txtNumOfRow));
  };
  connect(window.mnuSteps, &QAction::triggered, this, showSteps);
  // An open Steps window follows every later solve, a failed one included.
  connect(&window, &Velna::evaluated, this, [this, showSteps] {
    if (steps_->isVisible()) showSteps();
  });
  connect(&window, &Velna::closing, this, &WorkbenchExtras::OnClosing);
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this, &WorkbenchExtras::OnCommitData);
    connect(app, &QCoreApplication::aboutToQuit, this, &WorkbenchExtras::Finish);
  }
}

WorkbenchExtras::~WorkbenchExtras() = default;

bool WorkbenchExtras::QueryUnload() {
  if (finished_) return true;
  const ExitSteps steps{
      &window_.Workspace().isDirty,
      [this](const QString& text, int style, const QString& title) {
        return window_.Dialogs().MessageBox(&window_, text, style, title);
      },
      [this] { return window_.Save_File() == SaveOutcome::Saved; },
      [this] {
        steps_->close();
        menu_->Unload();
      },
      [this] { tray_->Delete_Icon(); },
  };
  finished_ = RunExitSequence(steps);
  return finished_;
}

void WorkbenchExtras::OnClosing(QCloseEvent* event) {
  if (!QueryUnload()) {
    event->ignore();
    return;
  }
  // Closing a hidden window (Exit from the tray) would leave the program
  // running with nothing on screen; end the event loop outright.
  QCoreApplication::exit(0);
}

void WorkbenchExtras::OnCommitData(QSessionManager& manager) {
  // The session is ending: ask as any exit does, then close as any exit does.
  // Without leave to ask, nothing is done here; the end of the loop tidies up.
  if (!manager.allowsInteraction()) return;
  const bool leave = QueryUnload();
  manager.release();
  if (leave) {
    window_.close();
  } else {
    manager.cancel();
  }
}

void WorkbenchExtras::Finish() {
  steps_->close();
  menu_->Unload();
  tray_->Delete_Icon();
  finished_ = true;
}

}  // namespace velna::ui
