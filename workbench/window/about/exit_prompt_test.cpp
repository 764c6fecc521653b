// Exit from every path: the save prompt exactly when there are unsaved edits,
// the other windows unloaded and the icon removed, and a save at the prompt
// that does not happen.
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "workbench/window/about/exit_prompt.h"
#include "workbench/window/about/help_menu.h"
#include "workbench/window/about/help_window.h"
#include "workbench/window/testing/desktop_fixture.h"
#include "workbench/window/tray/tray_handler.h"

namespace velna::ui::test {

namespace {

// Drives the main window's exit through the desktop fixture and checks the questions asked, the
// files requested and whether the window closed. Answers are queued in w.dialogs before the exit,
// because the whole sequence of questions runs inside the call that starts it. Exit() takes one of
// the three ways out, and SavePrompts() then counts the save question among the recorded messages.
// The cases cover clean and edited workspaces, a save that works, a save that fails or is
// cancelled, and an exit from the tray while the event loop runs.
enum class Path { FileExit, PopupExit, CloseBox };

void Exit(ExtrasBench& w, Path path) {
  switch (path) {
    case Path::FileExit:
      w->mnuExit->trigger();
      break;
    case Path::PopupExit:
      // The pop-up belongs to the tray icon, so the window is minimised and the icon right-clicked
      // before its Exit is used.
      w.Minimize();
      w.shell.Click(WM_RBUTTONUP);
      w->mnuExit2->trigger();
      // trigger() fires the action without going through the menu, so the menu is hidden by hand.
      // It is reached through the window, whose object must therefore outlive its own close.
      w->mnuHidden->hide();
      break;
    case Path::CloseBox:
      w->close();
      break;
  }
}

// Matches on the exact text, so the "not saved" question and the save's own messages are not
// counted.
int SavePrompts(const ScriptedDialogs& dialogs) {
  int count = 0;
  for (const auto& m : dialogs.messages) {
    if (m.text != kSaveChangesText) continue;
    ++count;
    // 276 is MB_YESNO (4) + MB_ICONSTOP (16) + MB_DEFBUTTON2 (256). A mismatch is only logged; the
    // prompt still counts.
    if (m.style != 276 || m.title != kSaveChangesTitle) qWarning("save prompt with wrong style");
  }
  return count;
}

}  // namespace

class ExitPromptTest : public QObject {
  Q_OBJECT

 private slots:
  void promptExactlyWhenDirty_data();
  void promptExactlyWhenDirty();
  void editsAndSavesDecideThePrompt_data();
  void editsAndSavesDecideThePrompt();
  void yesSavesBeforeExit();
  void saveThatDoesNotHappen_data();
  void saveThatDoesNotHappen();
  void exitFromTheTrayEndsTheProgram();
};

void ExitPromptTest::promptExactlyWhenDirty_data() {
  QTest::addColumn<int>("path");
  QTest::addColumn<int>("isDirty");
  const std::pair<const char*, Path> paths[] = {{"File Exit", Path::FileExit},
                                                {"pop-up Exit", Path::PopupExit},
                                                {"close box", Path::CloseBox}};
  for (const auto& [name, path] : paths) {
    // isDirty doubles as the expected number of prompts: 0 when clean, 1 when edited.
    QTest::addRow("%s, clean", name) << int(path) << 0;
    QTest::addRow("%s, edited", name) << int(path) << 1;
  }
}

void ExitPromptTest::promptExactlyWhenDirty() {
  QFETCH(int, path);
  QFETCH(int, isDirty);
  ExtrasBench w;
  w->mnuAbout->trigger();
  w->mnuHow->trigger();
  // How To Use hid the main window. OK brings it back but leaves Help loaded, so the exit has a
  // hidden Help to unload as well as the Splash and the banner.
  w.extras->Menu().HelpWindow()->OKButton_Click();
  w->Workspace().isDirty = static_cast<std::int16_t>(isDirty);
  w.dialogs.buttons = {IDNO};

  Exit(w, static_cast<Path>(path));

  QCOMPARE(SavePrompts(w.dialogs), isDirty);
  if (isDirty == 1) {
    QCOMPARE(w.dialogs.messages.front().style, MB_YESNO + MB_ICONSTOP + MB_DEFBUTTON2);
    QCOMPARE(w.dialogs.messages.front().title, QString("Save Changes"));
  }
  QCOMPARE(w.dialogs.messages.size(), std::size_t(isDirty));  // nothing else asked
  QVERIFY(w.dialogs.fileRequests.empty());                    // No saves nothing
  QVERIFY(w->WasClosed());
  QVERIFY(w->SplashWindow() == nullptr);
  // HelpMenu holds Scroll and Help in QPointers, which turn null only on deletion; a window merely
  // hidden would still be found here.
  QVERIFY(w.extras->Menu().ScrollWindow() == nullptr);
  QVERIFY(w.extras->Menu().HelpWindow() == nullptr);
  QCOMPARE(w.shell.IconCount(), std::size_t{0});
}

void ExitPromptTest::editsAndSavesDecideThePrompt_data() {
  QTest::addColumn<bool>("typeValue");
  QTest::addColumn<bool>("saveFirst");
  QTest::addColumn<int>("prompts");
  // Typing alone must mark the workspace as edited, without Ok being pressed; a save after it must
  // clear the mark.
  QTest::newRow("typed without Ok") << true << false << 1;
  QTest::newRow("typed, then saved") << true << true << 0;
}

void ExitPromptTest::editsAndSavesDecideThePrompt() {
  QFETCH(bool, typeValue);
  QFETCH(bool, saveFirst);
  QFETCH(int, prompts);
  ExtrasBench w;
  if (typeValue) Type(w->txtValue, "7");
  if (saveFirst) {
    w.dialogs.fileNames = {w.folder.filePath("first.vln")};
    w.dialogs.buttons = {IDYES};  // create the file
    QCOMPARE(w->Save_File(), SaveOutcome::Saved);
    // Drops the save's own question, so that only what the exit asks remains.
    w.dialogs.messages.clear();
  }
  w.dialogs.buttons = {IDNO};
  w->close();
  QCOMPARE(SavePrompts(w.dialogs), prompts);
  QVERIFY(w->WasClosed());
}

void ExitPromptTest::yesSavesBeforeExit() {
  ExtrasBench w;
  w->Workspace().isDirty = 1;
  const QString path = w.folder.filePath("kept.vln");
  w.dialogs.fileNames = {path};
  // Used in order: the first answers the save prompt, the second the question Save_File asks
  // before making a new file. A third question would mean the save was taken as not done.
  w.dialogs.buttons = {IDYES, IDYES};  // save changes; create the file
  w->close();

  QCOMPARE(SavePrompts(w.dialogs), 1);
  QCOMPARE(w.dialogs.fileRequests.size(), std::size_t{1});
  QVERIFY(QFile::exists(path));
  QVERIFY(w->WasClosed());
}

void ExitPromptTest::saveThatDoesNotHappen_data() {
  QTest::addColumn<bool>("cancelled");
  QTest::addColumn<int>("leave");
  QTest::newRow("write fails, exit anyway") << false << IDYES;
  QTest::newRow("write fails, stay") << false << IDNO;
  QTest::newRow("dialog cancelled, exit anyway") << true << IDYES;
  QTest::newRow("dialog cancelled, stay") << true << IDNO;
}

void ExitPromptTest::saveThatDoesNotHappen() {
  QFETCH(bool, cancelled);
  QFETCH(int, leave);
  ExtrasBench w;
  w->Workspace().isDirty = 1;
  if (cancelled) {
    // No file name is scripted here, so the file dialog counts as cancelled and the "not saved"
    // question follows the save prompt directly.
    w.dialogs.buttons = {IDYES, leave};
  } else {
    // A name longer than the file system takes: the folder exists, the file cannot be made.
    w.dialogs.fileNames = {w.folder.filePath(QString(300, 'n') + ".vln")};
    w.dialogs.buttons = {IDYES, IDYES, IDOK, leave};  // save; create; the error; exit anyway?
  }
  w->close();

  const auto& asked = w.dialogs.messages;
  QVERIFY(asked.size() >= 2);
  QCOMPARE(asked.back().text, QString(kNotSavedText));
  QCOMPARE(asked.back().style, MB_YESNO + MB_ICONEXCLAMATION + MB_DEFBUTTON2);
  if (!cancelled) QCOMPARE(asked.size(), std::size_t{4});  // the save's error came first
  QCOMPARE(w->WasClosed(), leave == IDYES);
  if (leave == IDYES) return;

  // Back in the workbench with the edits still marked: the next exit asks again.
  QVERIFY(w->isVisible());
  // RunExitSequence sets the flag back to 1 before it returns false, whatever the attempted save
  // did to it.
  QCOMPARE(w->Workspace().isDirty, std::int16_t{1});
  w.dialogs.messages.clear();
  w.dialogs.buttons = {IDNO};
  w->close();
  QCOMPARE(SavePrompts(w.dialogs), 1);
  QVERIFY(w->WasClosed());
}

void ExitPromptTest::exitFromTheTrayEndsTheProgram() {
  ExtrasBench w;
  // With the window hidden no last window closes; the exit must end the loop
  // itself, before the later request for 7 is reached.
  QMetaObject::invokeMethod(
      qApp,
      [&w] {
        Exit(w, Path::PopupExit);
        // Queued after the exit, this is the fallback: if the exit leaves the loop running, exec()
        // returns 7 and the comparison with 0 fails instead of the test hanging. The outer call is
        // queued too, because ending the loop has no effect before exec() has started.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
  QCOMPARE(QCoreApplication::exec(), 0);
  QVERIFY(w->WasClosed());
}

}  // namespace velna::ui::test

QTEST_MAIN(velna::ui::test::ExitPromptTest)
#include "exit_prompt_test.moc"
