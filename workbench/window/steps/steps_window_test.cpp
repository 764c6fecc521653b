// The Steps window offscreen: the File entry and its enabled state beside
// Save, the window for a small and a large system, the three number forms,
// Copy, Save as HTML, progress with Cancel, and following later solves.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <atomic>
#include <functional>
#include <new>
#include <semaphore>
#include <stdexcept>

#include "workbench/engine/testing/workspace_fixture.h"
#include "workbench/window/testing/desktop_fixture.h"
#include "workbench/window/tray/tray_handler.h"

namespace velna::ui::test {

namespace {

// Drives the Steps window through its widgets and compares what it shows with text worked out
// directly by the engine. Engine supplies that expected text, while EnterSystem and SetSize feed
// the main window the way a user would. Some tests build a StepsWindow alone on ScriptedDialogs
// and call ShowFor; the menu and tray tests start the whole main window. The work runs in the
// background, so Settle has to come between a request and a look at its result. Tests that must
// catch the work midway pass a hook that waits or throws once each time it is armed.
void EnterSystem(Velna& w, const QList<double>& a, const QList<double>& b) {
  QTest::mouseClick(w.OptA, Qt::LeftButton);
  // Seventeen significant digits let a double survive the trip through text unchanged; the default
  // of six would not.
  for (double v : a) Enter(w, QString::number(v, 'g', 17));
  QTest::mouseClick(w.OptB, Qt::LeftButton);
  for (double v : b) Enter(w, QString::number(v, 'g', 17));
}

// The focus goes into the size box before the edit and out to the value box after it, so the
// handlers for both moves run, as they would for a user.
void SetSize(Velna& w, int n) {
  Focus(w.txtNumOfRow);
  w.txtNumOfRow->setText(QString::number(n));
  Focus(w.txtValue);
}

// The expected text, made without the window. The exact result is dereferenced whatever the number
// form, so call this only for a system small enough for exact fractions.
QString Engine(const EquationWorkspace& ws, int n, StepsNumbers numbers) {
  const SystemCopy system = CopySystem(ws, n).value;
  const FloatSteps f = ComputeSteps(system);
  const std::optional<ExactSteps> e = ComputeExactSteps(system, f);
  const std::string text = StepsPlainText(f, numbers, &*e);
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Polls rather than waits in an event loop: once an exit sequence has called
// QCoreApplication::exit, every new event loop returns at once.
bool Settle(StepsWindow& s) {
  // False after ten seconds of work, so a stuck worker fails the test instead of hanging it.
  return QTest::qWaitFor([&s] { return !s.Busy(); }, 10000);
}

// Worked by hand: step 1 leaves rows (0, 2.5, 0.5 | 1.5) and (0, 0.5, 3.5 | 2.5), and step 2
// subtracts 0.2 of the second from the third. The solution is -1/17, 8/17, 11/17, which has no
// finite decimal form and so tells the exact form from the others.
const EquationWorkspace kThree = MakeWorkspace(3, {2, 1, 1, 1, 3, 1, 1, 1, 4}, {1, 2, 3});

// The 4 on the diagonal outweighs the rest of its row: in row 0 the others, 1/2 to 1/12, add up to
// about 2.1. No pivot can therefore become 0, and the elimination runs through every column.
EquationWorkspace Twelve() {
  std::vector<double> a(144), b(12, 1);
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) a[i * 12 + j] = i == j ? 4 : 1.0 / (1 + i + j);
  return MakeWorkspace(12, a, b);
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and each builds its own windows, so no
// window state passes from one test to the next.
class StepsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void menuEntrySitsBeforeExit() {
    Workbench w;
    // The actions come in menu order, separators included, so positions can be compared: with
    // Steps at k, the separator is at k + 1 and Exit at k + 2.
    const QList<QAction*> file = w->mnuFile->actions();
    QCOMPARE(w->mnuSteps->text(), QString("Show &Steps"));
    QCOMPARE(w->mnuSteps->shortcut(), QKeySequence("Ctrl+T"));
    // Last before Exit and the separator above it; Exit stays last.
    QCOMPARE(file.indexOf(w->mnuSteps) + 2, file.indexOf(w->mnuExit));
    QVERIFY(file[file.indexOf(w->mnuSteps) + 1]->isSeparator());
    QCOMPARE(file.last(), w->mnuExit);
    QVERIFY(file.indexOf(w->mnuOpen) < file.indexOf(w->mnuSave));
    QVERIFY(file.indexOf(w->mnuSave) < file.indexOf(w->mnuSteps));
    QVERIFY(!w->mnuSteps->icon().isNull());
    QVERIFY(!w->mnuExit->icon().isNull());  // Exit keeps its cross where it now stands
    QVERIFY(!w->mnuSave->icon().isNull());
  }

  void menuEntryFollowsSave() {
    Workbench w;
    // A failed check returns from this lambda only, not from the test, so `when` is what tells
    // which stage went wrong.
    const auto same = [&](bool enabled, const char* when) {
      QVERIFY2(w->mnuSteps->isEnabled() == enabled, when);
      QVERIFY2(w->mnuSave->isEnabled() == enabled, when);
      QVERIFY2(w->mnuSave2->isEnabled() == enabled, when);
    };
    same(false, "at start");
    EnterSystem(*w, {2, 1, 1, 3}, {5, 10});
    same(false, "after Ok");
    w->cmdEvaluate->click();
    same(true, "after a successful solve");
    Type(w->txtValue, "7");
    same(false, "after typing a value");
    w->cmdEvaluate->click();
    same(true, "solved again");
    // Growing from 2 to 3 gives the system a third row that nobody has filled in, which sets up
    // the failing solve below.
    SetSize(*w, 3);
    same(false, "after a size edit");
    w->cmdEvaluate->click();  // row 3 of A is all 0
    same(false, "after a failed solve");
  }

  void smallSystemShowsTheGrids() {
    ScriptedDialogs dialogs;
    StepsWindow s(dialogs, {0, {}});
    s.ShowFor(kThree, 3);
    QVERIFY(Settle(s));
    QCOMPARE(s.windowTitle(), QString("Steps"));
    QVERIFY(s.isVisible());
    QCOMPARE(s.Numbers(), StepsNumbers::Scientific);
    QCOMPARE(s.Text(), Engine(kThree, 3, StepsNumbers::Scientific));
    // The stars mark what step 2 changed in row 3: 0.5 became 0, 3.5 - 0.2 * 0.5 gave 3.4, and 2.5
    // - 0.2 * 1.5 gave 2.2. The first column was already 0 and has none.
    QVERIFY(s.Text().contains("  3 | 0.00E+00  0.00E+00* 3.40E+00* | 2.20E+00*\n"));
    QVERIFY(s.view->font().fixedPitch());
    QVERIFY(s.cmdCopy->isEnabled() && s.cmdSave->isEnabled() && s.optExact->isEnabled());

    // Scientific comes last because the window opens with it; in this order every click is a real
    // change of form.
    const struct {
      QRadioButton* button;
      StepsNumbers numbers;
      const char* piece;
    } forms[] = {
        {s.optFull, StepsNumbers::FullPrecision, "  m(3) = 0.5 / 2.5 = 0.2\n"},
        {s.optExact, StepsNumbers::Exact, "X( 1) = -1/17, about -0.058823529411764706\n"},
        {s.optScientific, StepsNumbers::Scientific, "  m(3) = 5.00E-01 / 2.50E+00 = 2.00E-01\n"},
    };
    for (const auto& f : forms) {
      QTest::mouseClick(f.button, Qt::LeftButton);
      QVERIFY(Settle(s));
      QCOMPARE(s.Numbers(), f.numbers);
      QCOMPARE(s.Text(), Engine(kThree, 3, f.numbers));
      QVERIFY2(s.Text().contains(f.piece), f.piece);
    }
  }

  void largeSystemShowsTheSummary() {
    ScriptedDialogs dialogs;
    StepsWindow s(dialogs, {0, {}});
    const EquationWorkspace ws = Twelve();
    s.ShowFor(ws, 12);
    QVERIFY(Settle(s));
    QVERIFY(s.Text().contains("With more than 10 unknowns the matrices are not shown"));
    QVERIFY(!s.Text().contains("[A | B]"));
    // Twelve unknowns take eleven elimination steps, so this is the last one and shows that the
    // summary is not cut short.
    QVERIFY(s.Text().contains("Step 11: column 11"));
    QVERIFY(s.optExact->isEnabled());

    // Exact fractions stop at 30 unknowns.
    std::vector<double> a(31 * 31, 0), b(31, 1);
    // Twice the identity with a right side of ones: every unknown is 1 / 2, shown as 5.00E-01.
    for (int i = 0; i < 31; ++i) a[i * 31 + i] = 2;
    s.ShowFor(MakeWorkspace(31, a, b), 31);
    QVERIFY(Settle(s));
    QVERIFY(!s.optExact->isEnabled());
    QVERIFY(s.Text().contains("\nX( 31) = 5.00E-01\n"));
  }

  void refusedSizeIsSaid() {
    ScriptedDialogs dialogs;
    StepsWindow s(dialogs, {0, {}});
    // The workspace was made for three rows but is asked for four, so there are no steps, and Copy
    // and Save have nothing to take.
    s.ShowFor(kThree, 4);
    QVERIFY(Settle(s));
    QVERIFY(s.Text().startsWith("The number of rows must be a whole number"));
    QVERIFY(!s.cmdCopy->isEnabled());
    QVERIFY(!s.cmdSave->isEnabled());
  }

  void copyPutsThePlainText() {
    ScriptedDialogs dialogs;
    StepsWindow s(dialogs, {0, {}});
    s.ShowFor(kThree, 3);
    QVERIFY(Settle(s));
    // Known text goes in first, so a Copy that does nothing can't pass on what an earlier test
    // left behind.
    QGuiApplication::clipboard()->setText("before");
    QTest::mouseClick(s.cmdCopy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), Engine(kThree, 3, StepsNumbers::Scientific));
  }

  void saveWritesThePageShown() {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    StepsWindow s(dialogs, {0, {}});
    s.ShowFor(kThree, 3);
    QVERIFY(Settle(s));
    // Saved in the exact form, not the one the window opens with, to show that the page follows
    // the numbers on view.
    QTest::mouseClick(s.optExact, Qt::LeftButton);
    QVERIFY(Settle(s));
    const QString path = folder.filePath("steps.html");
    dialogs.fileNames = {path};
    QTest::mouseClick(s.cmdSave, Qt::LeftButton);
    QCOMPARE(dialogs.fileRequests.size(), std::size_t{1});
    QCOMPARE(dialogs.fileRequests[0].settings.title, QString("Save Steps"));
    QVERIFY(dialogs.fileRequests[0].settings.filter.startsWith("Web Page (*.html) |*.html"));
    QFile page(path);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    QVERIFY(bytes.startsWith("<!DOCTYPE html>"));
    QVERIFY(bytes.contains("<p>X( 1) = -1/17, about -0.058823529411764706</p>"));
    // A QFile that is still open can't be opened again, and the same object reads the page once
    // more below.
    page.close();

    // An existing file is replaced only when the user says so.
    dialogs.fileNames = {path, ""};
    // No to replacing brings the file dialog back; the empty second name then cancels it and ends
    // the save.
    dialogs.buttons = {IDNO};
    // The form is changed first so that a page written now would differ from `bytes`; otherwise an
    // overwrite would go unnoticed.
    QTest::mouseClick(s.optScientific, Qt::LeftButton);
    QVERIFY(Settle(s));
    QTest::mouseClick(s.cmdSave, Qt::LeftButton);
    QCOMPARE(dialogs.messages.back().text.endsWith("Do you want to replace it?"), true);
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), bytes);
    page.close();

    // A folder that is not there is said, and the dialog comes back.
    const QString missing = folder.filePath("none/steps.html");
    dialogs.fileNames = {missing, ""};
    const std::size_t asked = dialogs.fileRequests.size();
    QTest::mouseClick(s.cmdSave, Qt::LeftButton);
    // One request for the missing folder and one after the message, which is answered with the
    // default IDOK. The second offers the refused name again.
    QCOMPARE(dialogs.fileRequests.size(), asked + 2);
    QCOMPARE(dialogs.fileRequests.back().settings.fileName, missing);
    QVERIFY(dialogs.messages.back().text.endsWith(
        "Path does not exist.\nCheck the path and try again."));
    QCOMPARE(dialogs.messages.back().title, QString("Save Steps"));
    QVERIFY(!QFile::exists(missing));
  }

  void longWorkShowsProgressAndCancels() {
    ScriptedDialogs dialogs;
    // The worker waits at the gate while `hold` is set, so Cancel comes first.
    std::binary_semaphore gate(0);
    // Declared before the window, like the gate, so that both outlive it: the hook holds
    // references to them.
    std::atomic<bool> hold{true};
    StepsWindow s(dialogs, {0, [&] {
                              // The exchange clears the flag as it reads it, so one arming stops
                              // one call and needs one release; later calls pass straight through.
                              if (hold.exchange(false)) gate.acquire();
                            }});
    s.ShowFor(kThree, 3);
    QVERIFY(s.Busy());
    // The bar may appear only after some events have been handled, so this check retries instead
    // of looking once.
    QTRY_VERIFY(s.progress->isVisible());
    QVERIFY(s.cmdCancel->isVisible());
    QVERIFY(!s.cmdCopy->isEnabled());
    QTest::mouseClick(s.cmdCancel, Qt::LeftButton);
    // Released only after the click; a worker let go earlier could finish first, and there would
    // be nothing to cancel.
    gate.release();
    QVERIFY(Settle(s));
    QVERIFY(!s.Busy());
    QCOMPARE(s.status->text(), QString("Cancelled."));
    QVERIFY(!s.progress->isVisible());
    QVERIFY(!s.cmdCancel->isVisible());

    // A cancelled change of numbers goes back to the numbers still shown.
    s.ShowFor(kThree, 3);
    QVERIFY(Settle(s));
    const QString shown = s.Text();
    QCOMPARE(shown, Engine(kThree, 3, StepsNumbers::Scientific));
    // Armed again before the click, since the click starts the work at once.
    hold = true;
    QTest::mouseClick(s.optExact, Qt::LeftButton);
    QVERIFY(s.Busy());
    s.Cancel();
    gate.release();
    QVERIFY(Settle(s));
    QCOMPARE(s.status->text(), QString("Cancelled."));
    // The choice of numbers, the checked button and the text must agree again after the cancel, or
    // Copy and Save would not match the buttons.
    QCOMPARE(s.Numbers(), StepsNumbers::Scientific);
    QVERIFY(s.optScientific->isChecked());
    QCOMPARE(s.Text(), shown);
  }

  // A cancelled exact run of a new system leaves no steps on view: Copy and
  // Save have nothing to take, and Exact, still checked, asks again.
  void cancelledExactRunCanBeAskedForAgain() {
    ScriptedDialogs dialogs;
    std::binary_semaphore gate(0);
    std::atomic<bool> hold{false};
    StepsWindow s(dialogs, {0, [&] {
                              if (hold.exchange(false)) gate.acquire();
                            }});
    const EquationWorkspace two = MakeWorkspace(2, {4, 1, 2, 3}, {1, 2});
    s.ShowFor(two, 2);
    QVERIFY(Settle(s));
    // Exact is chosen on the first system, so the run for the second one starts in that form
    // without a click.
    QTest::mouseClick(s.optExact, Qt::LeftButton);
    QVERIFY(Settle(s));
    QCOMPARE(s.Text(), Engine(two, 2, StepsNumbers::Exact));

    hold = true;
    s.ShowFor(kThree, 3);
    QVERIFY(s.Busy());
    s.Cancel();
    gate.release();
    QVERIFY(Settle(s));
    // The message takes the place of the steps here, because the old ones belong to the other
    // system. After a cancelled change of numbers it goes to the status line instead.
    QCOMPARE(s.Text(), QString("Cancelled."));
    QVERIFY(!s.cmdCopy->isEnabled());
    QVERIFY(!s.cmdSave->isEnabled());
    QVERIFY(s.optExact->isChecked());

    // The button is already checked, so Qt sends clicked but not toggled; a handler tied to
    // toggled would never ask again.
    QTest::mouseClick(s.optExact, Qt::LeftButton);
    QVERIFY(Settle(s));
    QCOMPARE(s.Text(), Engine(kThree, 3, StepsNumbers::Exact));
    QVERIFY(s.cmdCopy->isEnabled());
    QVERIFY(s.cmdSave->isEnabled());
  }

  // Whatever the work throws comes back as a message; the window stays usable.
  void failedWorkIsSaid() {
    const struct {
      std::function<void()> fault;
      const char* message;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "Not enough memory to work out the steps."},
        {[] { throw std::runtime_error("broken"); }, "Can't work out the steps: broken"},
    };
    for (const auto& c : cases) {
      ScriptedDialogs dialogs;
      std::atomic<bool> fail{true};
      StepsWindow s(dialogs, {0, [&] {
                                // Throws once for each arming, so the next request runs through.
                                if (fail.exchange(false)) c.fault();
                              }});
      s.ShowFor(kThree, 3);
      QVERIFY(Settle(s));
      // With no earlier steps to keep, the message fills the view.
      QCOMPARE(s.Text(), QString(c.message));
      QVERIFY(!s.cmdCopy->isEnabled());
      QVERIFY(!s.cmdSave->isEnabled());

      // Asking again works; a later failure keeps the steps shown.
      QTest::mouseClick(s.optScientific, Qt::LeftButton);
      QVERIFY(Settle(s));
      QCOMPARE(s.Text(), Engine(kThree, 3, StepsNumbers::Scientific));
      fail = true;
      QTest::mouseClick(s.optExact, Qt::LeftButton);
      QVERIFY(Settle(s));
      // Now there are steps to keep, so the message goes to the status line and the buttons return
      // to Scientific.
      QCOMPARE(s.status->text(), QString(c.message));
      QCOMPARE(s.Text(), Engine(kThree, 3, StepsNumbers::Scientific));
      QVERIFY(s.optScientific->isChecked());
      QVERIFY(s.cmdCopy->isEnabled());
    }
  }

  void followsEverySolveWhileOpen() {
    ExtrasBench w;
    // Hidden first, so that the shortcut below is what brings it up.
    w.extras->Steps().hide();
    // The 0 at A(1,1) forces an exchange of rows; the equations then read X1 = 2 and X2 = 1.
    EnterSystem(*w, {0, 1, 1, 0}, {1, 2});
    w->cmdEvaluate->click();
    QTest::keyClick(w->txtValue, Qt::Key_T, Qt::ControlModifier);
    StepsWindow& s = w.extras->Steps();
    QVERIFY(s.isVisible());
    QVERIFY(Settle(s));
    QVERIFY(s.Text().contains("Exchange: rows 1 and 2 change places."));
    QVERIFY(s.Text().contains("  X( 1) =  2\n  X( 2) =  1\n"));
    QTest::keyClick(s.view, Qt::Key_Escape);
    QVERIFY(!s.isVisible());
    w->mnuSteps->trigger();
    QVERIFY(s.isVisible());
    QVERIFY(Settle(s));

    // Singular now: the window shows where the solver stopped and its message.
    QTest::mouseClick(w->OptA, Qt::LeftButton);
    // Back to the first cell, so that the four values overwrite A from its start.
    w->txtCurrentRow->setText("1");
    w->txtCurrentCol->setText("1");
    // Row 2 is twice row 1: 4 - 2 * 2 leaves 0 at A(2,2), with no row below to exchange.
    for (double v : {1, 2, 2, 4}) Enter(*w, QString::number(v));
    // Nothing asks for the steps this time; the open window has to pick up the new solve by
    // itself.
    w->cmdEvaluate->click();
    QVERIFY(Settle(s));
    QVERIFY(s.Text().contains("The solver stops here: A(2,2) is 0, and the division by it fails."));
    QVERIFY(s.Text().contains("Result: Can't Evaluate Matrix"));

    w->mnuExit->trigger();  // the exit sequence closes it
    QVERIFY(w->WasClosed());
    QVERIFY(!s.isVisible());
  }

  // With the main window hidden in the tray the Steps window is the only one
  // on screen; closing it must not end the program past the save prompt.
  void closingItWhileTheMainWindowIsInTheTrayKeepsTheProgram() {
    ExtrasBench w;
    EnterSystem(*w, {2, 1, 1, 3}, {5, 10});
    w->cmdEvaluate->click();
    // Unsaved work is what would bring up the save prompt, so the empty message list at the end
    // shows that no exit was tried.
    QVERIFY(w->Workspace().isDirty != 0);
    w->mnuSteps->trigger();
    StepsWindow& s = w.extras->Steps();
    QVERIFY(Settle(s));
    w.Minimize();
    QVERIFY(w.extras->Tray().InTray());
    QVERIFY(!w->isVisible());
    QVERIFY(s.isVisible());

    // Qt quits on a last window's close only inside the application's loop.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    // Both timers fire inside exec: the close comes first, and 300 ms later the loop ends with 7.
    // Had the close quit the program, exec would have returned 0.
    QTimer::singleShot(0, &s, [&s] { s.close(); });
    QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 7);
    QCOMPARE(lastClosed.count(), 0);
    QVERIFY(!s.isVisible());
    QVERIFY(!w->WasClosed());
    QVERIFY(w->Workspace().isDirty != 0);
    QVERIFY(w.dialogs.messages.empty());
  }
};

}  // namespace velna::ui::test

// Supplies main with the application object that the widgets and clipboard need. The .moc file
// follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(velna::ui::test::StepsWindowTest)
#include "steps_window_test.moc"
