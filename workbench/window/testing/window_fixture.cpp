// Test stand-ins and the started-window fixture.
#include "workbench/window/testing/window_fixture.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace velna::ui::test {

// Plays the user for the window tests: ScriptedDialogs records each question and answers it from a
// queue, Workbench starts a window in a temporary folder, and the helpers at the end type, store
// values and move the focus.
int ScriptedDialogs::MessageBox(QWidget*, const QString& text, int style, const QString& title) {
  messages.push_back({text, style, title});
  // Runs after the message is recorded but before an answer is taken, so it can still queue one.
  if (whileShown) whileShown();
  if (buttons.empty()) return IDOK;
  const int b = buttons.front();
  buttons.pop_front();
  return b;
}

std::optional<QString> ScriptedDialogs::AskFileName(QWidget*, FileDialogKind kind,
                                                    const FileDialogSettings& settings) {
  fileRequests.push_back({kind, settings});
  if (fileNames.empty()) return std::nullopt;
  const QString name = fileNames.front();
  fileNames.pop_front();
  if (name.isEmpty()) return std::nullopt;
  return name;
}

Workbench::Workbench(Folders* folders) : previousFolder(QDir::currentPath()) {
  QDir::setCurrent(folder.path());
  window = std::make_unique<Velna>(VelnaServices{&clock, &dialogs, [] {}, folders});
  window->Load();
  QApplication::setActiveWindow(window.get());
  if (!QTest::qWaitForWindowActive(window.get())) qWarning("main window not active");
}

Workbench::~Workbench() {
  // The window goes while the clock and dialogs it points to still exist.
  window.reset();
  QDir::setCurrent(previousFolder);
}

void Type(QWidget* widget, const QString& text) {
  QTest::keyClicks(widget, text);
}

void Enter(Velna& w, const QString& value) {
  // Replaces any text left in the box; typed keys would be added to it.
  w.txtValue->setText(value);
  QTest::keyClick(w.txtValue, Qt::Key_Return);
}

void Focus(QWidget* widget) {
  widget->setFocus(Qt::TabFocusReason);
  // Handles what the focus change has queued before the test goes on.
  QApplication::processEvents();
}

}  // namespace velna::ui::test
