// The tray icon: minimizing into the notification area and back, the icon's
// mouse codes, the pop-up menu, and a desktop without a notification area.
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "workbench/window/testing/desktop_fixture.h"
#include "workbench/window/tray/tray_handler.h"

namespace velna::ui::test {

// QtTest runs the private slots one after another, and a slot with a `_data` partner once per row.
// Each test builds the bench or shell it needs itself, so no icon or window state carries over
// from one to the next.
class TrayHandlerTest : public QObject {
  Q_OBJECT

 private slots:
  void minimizingAddsOneIconWithTheTip();
  void eachMinimizeAddsAndEachRestoreRemovesOneIcon();
  void resizingTheShownWindowNeverAddsAnIcon();
  void mouseCodes_data();
  void mouseCodes();
  void popupEntries_data();
  void popupEntries();
  void restoreFromThePopup();
  void restoringAMaximizedWindowMakesItNormal_data();
  void restoringAMaximizedWindowMakesItNormal();
  void withoutNotificationAreaTheWindowStaysReachable_data();
  void withoutNotificationAreaTheWindowStaysReachable();
  void shellRefusesWhatItCannotShowOrFind();
  void activationReasonsGiveTheMouseCodes_data();
  void activationReasonsGiveTheMouseCodes();
};

void TrayHandlerTest::minimizingAddsOneIconWithTheTip() {
  ExtrasBench w;
  w.Minimize();

  QCOMPARE(w.shell.IconCount(), std::size_t{1});
  QVERIFY(!w->isVisible());
  QVERIFY(w->mnuHidden->menuAction()->isVisible());
  // At 56 characters this tip is below the 63-character limit, so the text reaches both the shell
  // and the record uncut.
  const QString tip = "Velna Elimination Method - By Test Credit - test.example";
  QCOMPARE(w.shell.tip, tip);
  QCOMPARE(w.shell.icon.cacheKey(), w->windowIcon().cacheKey());
  const TrayIconRecord& record = w.extras->Tray().trayIconData;
  QCOMPARE(record.hWnd, w.extras->Tray().WindowHandle());
  QCOMPARE(record.uID, 1u);
  // 7 is NIF_MESSAGE, NIF_ICON and NIF_TIP together (1 + 2 + 4).
  QCOMPARE(record.uFlags, 7u);
  QCOMPARE(record.uCallbackMessage, 512u);
  QCOMPARE(QString::fromStdString(TipText(record)), tip);
  // The pictures sit on the even positions because the odd ones are separators.
  for (int item : {0, 2, 4, 6}) QVERIFY(!w->mnuHidden->actions()[item]->icon().isNull());
}

void TrayHandlerTest::eachMinimizeAddsAndEachRestoreRemovesOneIcon() {
  ExtrasBench w;
  for (int round = 1; round <= 3; ++round) {
    w.Minimize();
    QCOMPARE(w.shell.IconCount(), std::size_t{1});
    // A left release goes through Form_Notify to Restore, where leaving the minimized state takes
    // the icon away.
    w.shell.Click(WM_LBUTTONUP);
    QCOMPARE(w.shell.IconCount(), std::size_t{0});
    QVERIFY(w->isVisible());
    QVERIFY(!w->isMinimized());
    QVERIFY(!w->mnuHidden->menuAction()->isVisible());
    // Counts every add so far: a second add within one minimizing would push it past the round
    // number.
    QCOMPARE(w.shell.adds, round);
  }
  // Checked after all rounds, so an icon left over from an earlier round would show up here as 2.
  QCOMPARE(w.shell.mostAtOnce, std::size_t{1});
}

// While the window is not minimized, Form_Resize takes its else branch, which can only delete an
// icon and hide the menu.
void TrayHandlerTest::resizingTheShownWindowNeverAddsAnIcon() {
  ExtrasBench w;
  w->resize(w->width() + 40, w->height() + 30);
  w->showMaximized();
  w->showNormal();
  QCOMPARE(w.shell.adds, 0);
  QVERIFY(!w->mnuHidden->menuAction()->isVisible());
}

void TrayHandlerTest::mouseCodes_data() {
  QTest::addColumn<uint>("code");
  QTest::addColumn<bool>("restores");
  QTest::addColumn<bool>("popsUp");
  // The codes are written as numbers and not as the WM_ constants, so a changed constant fails
  // here.
  QTest::newRow("pointer moves") << 512u << false << false;
  QTest::newRow("left press") << 513u << false << false;
  QTest::newRow("left release") << 514u << true << false;
  QTest::newRow("left double click") << 515u << true << false;
  QTest::newRow("right press") << 516u << false << false;
  QTest::newRow("right release") << 517u << false << true;
  QTest::newRow("middle release") << 520u << false << false;
}

void TrayHandlerTest::mouseCodes() {
  QFETCH(uint, code);
  QFETCH(bool, restores);
  QFETCH(bool, popsUp);
  ExtrasBench w;
  w.Minimize();
  w.shell.Click(code);

  QCOMPARE(w->isVisible(), restores);
  // Hiding a window keeps its minimized state, so a window still in the tray counts as minimized
  // although it is not visible.
  QCOMPARE(w->isMinimized(), !restores);
  // A right release opens the menu but leaves the icon in place; only the two left codes bring the
  // count to 0.
  QCOMPARE(w.shell.IconCount(), std::size_t{restores ? 0u : 1u});
  QCOMPARE(w->mnuHidden->isVisible(), popsUp);
  // popup() returns without waiting for a choice, so the test closes the menu itself. For rows
  // that opened none this does nothing.
  w->mnuHidden->hide();
}

void TrayHandlerTest::popupEntries_data() {
  QTest::addColumn<bool>("saveEnabled");
  QTest::newRow("File Save disabled") << false;
  QTest::newRow("File Save enabled") << true;
}

// Checks the layout of the pop-up and that its Save mirrors the File menu's, both for the state
// set before minimizing and for a change made while the menu is open.
void TrayHandlerTest::popupEntries() {
  QFETCH(bool, saveEnabled);
  ExtrasBench w;
  w->mnuSave->setEnabled(saveEnabled);
  w.Minimize();
  w.shell.Click(WM_RBUTTONUP);
  QVERIFY(w->mnuHidden->isVisible());

  const QList<QAction*> items = w->mnuHidden->actions();
  QCOMPARE(items.size(), 7);
  const QStringList captions = {"&Restore", "", "&Save", "", "&About", "", "E&xit"};
  for (int i = 0; i < 7; ++i) {
    QCOMPARE(items[i]->isSeparator(), i % 2 == 1);
    // The empty captions only hold the separators' places and are not compared. The ampersands
    // belong to text(), which returns the mnemonic markers too.
    if (i % 2 == 0) QCOMPARE(items[i]->text(), captions[i]);
  }
  QVERIFY(items[0]->isEnabled());
  QCOMPARE(items[2]->isEnabled(), saveEnabled);
  QVERIFY(items[4]->isEnabled());
  QVERIFY(items[6]->isEnabled());

  // And it keeps following File, Save while the pop-up is open.
  w->mnuSave->setEnabled(!saveEnabled);
  // No event loop is needed in between: within one thread the enabledChanged connection calls
  // setEnabled directly.
  QCOMPARE(items[2]->isEnabled(), !saveEnabled);
  w->mnuHidden->hide();
}

void TrayHandlerTest::restoreFromThePopup() {
  ExtrasBench w;
  w.Minimize();
  w.shell.Click(WM_RBUTTONUP);
  // trigger() runs mnuRestore_Click but does not close the menu, hence the hide() that follows.
  w->mnuRestore->trigger();
  w->mnuHidden->hide();

  QVERIFY(w->isVisible());
  QVERIFY(!w->isMinimized());
  // mnuRestore_Click calls Delete_Icon once more after Restore has already removed the icon; the
  // shell refuses the second delete and the count stays 0.
  QCOMPARE(w.shell.IconCount(), std::size_t{0});
  QVERIFY(!w->mnuHidden->menuAction()->isVisible());
}

void TrayHandlerTest::restoringAMaximizedWindowMakesItNormal_data() {
  QTest::addColumn<bool>("fromPopup");
  QTest::addColumn<uint>("code");
  QTest::newRow("left release") << false << 514u;
  QTest::newRow("left double click") << false << 515u;
  // 517 only opens the pop-up; the restoring itself comes from triggering its entry afterwards.
  QTest::newRow("pop-up Restore") << true << 517u;
}

void TrayHandlerTest::restoringAMaximizedWindowMakesItNormal() {
  QFETCH(bool, fromPopup);
  QFETCH(uint, code);
  ExtrasBench w;
  w->showMaximized();
  QVERIFY(w->isMaximized());
  w.Minimize();
  QCOMPARE(w.shell.IconCount(), std::size_t{1});
  w.shell.Click(code);
  if (fromPopup) {
    w->mnuRestore->trigger();
    w->mnuHidden->hide();
  }

  QVERIFY(w->isVisible());
  // Masked to the three flags that Restore clears, because windowState() may also carry
  // Qt::WindowActive.
  QCOMPARE(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen),
           Qt::WindowStates());
  QCOMPARE(w.shell.IconCount(), std::size_t{0});
}

void TrayHandlerTest::withoutNotificationAreaTheWindowStaysReachable_data() {
  QTest::addColumn<bool>("realShell");
  QTest::newRow("stand-in without area") << false;
  QTest::newRow("Qt tray, offscreen") << true;
}

// When NIM_ADD is refused, Form_Resize returns before it sets inTray_, hides the window or shows
// the menu. Both rows must end in that same state, whichever shell did the refusing.
void TrayHandlerTest::withoutNotificationAreaTheWindowStaysReachable() {
  QFETCH(bool, realShell);
  ExtrasBench w(/*trayAvailable=*/false, realShell);
  w.Minimize();

  // Qt counts a minimized window as visible as long as it was not hidden, so this tells staying
  // minimized from going into the tray.
  QVERIFY(w->isVisible());
  QVERIFY(w->isMinimized());
  QVERIFY(!w.extras->Tray().InTray());
  QVERIFY(!w->mnuHidden->menuAction()->isVisible());
  QCOMPARE(w.shell.IconCount(), std::size_t{0});

  w->showNormal();
  QVERIFY(w->isVisible());
  QVERIFY(!w->isMinimized());
}

// Drives the shell's bookkeeping directly, without a window or a TrayHandler.
void TrayHandlerTest::shellRefusesWhatItCannotShowOrFind() {
  FakeShell shell;
  std::vector<std::uint32_t> received;
  const std::uint32_t hwnd = shell.RegisterWindow([&](std::uint32_t message, std::uint32_t code) {
    received.push_back(message);
    received.push_back(code);
  });
  // FakeShell accepts this empty icon, which QtTrayShell would turn down, so the refusals below
  // come from ShellNotify's own checks.
  const std::uint32_t hicon = shell.RegisterIcon(QIcon());
  TrayIconRecord record = MakeIconData(hwnd, 1, kNifAll, WM_MOUSEMOVE, hicon, "tip");

  QVERIFY(!shell.Shell_NotifyIconA(NIM_DELETE, record));  // nothing to remove yet
  QVERIFY(shell.Shell_NotifyIconA(NIM_ADD, record));
  QVERIFY(!shell.Shell_NotifyIconA(NIM_ADD, record));  // the same icon once only
  QCOMPARE(shell.IconCount(), std::size_t{1});
  TrayIconRecord wrongSize = record;
  // The icon exists at this point and everything else in the record fits, so the size alone causes
  // the refusal.
  wrongSize.cbSize = 80;
  QVERIFY(!shell.Shell_NotifyIconA(NIM_DELETE, wrongSize));
  TrayIconRecord otherWindow = record;
  // Handles count up from 0x100 one at a time, so this one has not been given out.
  otherWindow.hWnd = hwnd + 1000;
  QVERIFY(!shell.Shell_NotifyIconA(NIM_DELETE, otherWindow));

  shell.Click(WM_RBUTTONUP);
  QCOMPARE(received, (std::vector<std::uint32_t>{WM_MOUSEMOVE, WM_RBUTTONUP}));
  QVERIFY(shell.Shell_NotifyIconA(NIM_DELETE, record));
  QCOMPARE(shell.IconCount(), std::size_t{0});

  // Added without NIF_MESSAGE, the icon reports nothing to its window.
  QVERIFY(
      shell.Shell_NotifyIconA(NIM_ADD, MakeIconData(hwnd, 2, NIF_ICON | NIF_TIP, 512, hicon, "")));
  shell.Click(WM_LBUTTONUP);
  // Still the two values from the first click.
  QCOMPARE(received.size(), std::size_t{2});
}

void TrayHandlerTest::activationReasonsGiveTheMouseCodes_data() {
  // The reasons travel as int, a type QtTest columns take without a metatype declaration, and are
  // cast back in the test.
  QTest::addColumn<int>("reason");
  QTest::addColumn<uint>("code");
  QTest::newRow("trigger") << int(QSystemTrayIcon::Trigger) << 514u;
  QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << 515u;
  QTest::newRow("context") << int(QSystemTrayIcon::Context) << 517u;
  QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << 520u;
  // Falls to the default branch and becomes 512, a code on which Form_Notify does nothing.
  QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown) << 512u;
}

void TrayHandlerTest::activationReasonsGiveTheMouseCodes() {
  QFETCH(int, reason);
  QFETCH(uint, code);
  QCOMPARE(CodeForActivation(static_cast<QSystemTrayIcon::ActivationReason>(reason)), code);
}

}  // namespace velna::ui::test

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(velna::ui::test::TrayHandlerTest)
#include "tray_handler_test.moc"
