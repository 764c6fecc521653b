// Solve, Save and Open from the window: the X box text, the failure box, the
// dialogs with their titles, filters and prompts, the caption, and the mended
// faults (failures shown, caption and isDirty kept, cancel changing nothing).
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "workbench/engine/solver.h"
#include "workbench/window/main/matrix_box.h"
#include "workbench/window/platform/file_dialogs.h"
#include "workbench/window/testing/window_fixture.h"

using namespace velna::ui;
using namespace velna::ui::test;

namespace {

// Types A row by row, then B, through the entry group.
void EnterSystem(Velna& w, const QList<double>& a, const QList<double>& b) {
  // Relies on the position moving on after each entry, along a row and then to the next one: {1,
  // 2, 3, 4} puts 3 in A(2, 1). The lists must therefore match the current size.
  QTest::mouseClick(w.OptA, Qt::LeftButton);
  // QString::number gives six significant digits, enough for the short values passed here. Values
  // that need all their bits have to be entered with 17 digits, as illConditionedSolveWarns does.
  for (double v : a) Enter(w, QString::number(v));
  QTest::mouseClick(w.OptB, Qt::LeftButton);
  for (double v : b) Enter(w, QString::number(v));
}

// Returns a marker instead of empty bytes when the file can't be opened, so a missing file never
// passes for an empty one.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The exact bytes expected for A = 1, 2, 3, 4 and B = 5, 9. X is -1 and 3, since 1 * -1 + 2 * 3 =
// 5 and 3 * -1 + 4 * 3 = 9. The blank before the 3 takes the place of a minus sign, and X stands
// before B.
const QByteArray kSaved =
    " 2\r\n[A][X]=[B]above_line_shows_the_number_of_row/column\r\nMatrixA\r\n"
    "1.00E+00,2.00E+00,\r\n3.00E+00,4.00E+00,\r\nMatrixX\r\nX( 1)=-1\r\nX( 2)= 3\r\n"
    "MatrixB\r\n5.00E+00\r\n9.00E+00\r\n";

}  // namespace

// The tests click and type as a user would, with the answers to dialogs queued in advance in
// fileNames and buttons. What the window asked for and showed is then read from fileRequests and
// messages.
class CommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void solveWritesOneLinePerUnknown_data() {
    QTest::addColumn<QList<double>>("a");
    QTest::addColumn<QList<double>>("b");
    QTest::addColumn<QString>("x");
    // A(1, 1) is zero and can't serve as a pivot, so the rows have to change places. The equations
    // read x2 = 1 and x1 = 2.
    QTest::newRow("rows exchanged")
        << QList<double>{0, 1, 1, 0} << QList<double>{1, 2} << "X( 1) =  2\r\nX( 2) =  1\r\n";
    // The 2 is already the largest value in column 1. Check: 2 * 1 + 3 = 5 and 1 + 3 * 3 = 10.
    QTest::newRow("no exchange") << QList<double>{2, 1, 1, 3} << QList<double>{5, 10}
                                 << "X( 1) =  1\r\nX( 2) =  3\r\n";
    QTest::newRow("negative unknown")
        << QList<double>{1, 1, 1, -1} << QList<double>{1, 3} << "X( 1) =  2\r\nX( 2) = -1\r\n";
  }

  void solveWritesOneLinePerUnknown() {
    QFETCH(QList<double>, a);
    QFETCH(QList<double>, b);
    QFETCH(QString, x);
    Workbench w;
    EnterSystem(*w, a, b);
    const QString aBox = w->txtAMatrix->text();
    QTest::mouseClick(w->cmdEvaluate, Qt::LeftButton);
    QCOMPARE(w->txtXMatrix->text(), x);
    QVERIFY(w->mnuSave->isEnabled());
    QVERIFY(w->mnuSave2->isEnabled());
    QVERIFY(w.dialogs.messages.empty());
    // Elimination must not show in the workspace: after the "rows exchanged" case A(1, 1) is still
    // 0, not the 1 of the row that was swapped in.
    QCOMPARE(w->Workspace().matA(1, 1), a[0]);  // A and B as entered
    QCOMPARE(w->Workspace().matA(2, 1), a[2]);
    QCOMPARE(w->Workspace().matB(1), b[0]);
    QCOMPARE(w->txtAMatrix->text(), aBox);
  }

  void failedSolveShowsOneBox_data() {
    QTest::addColumn<QList<double>>("a");
    QTest::addColumn<QList<double>>("b");
    QTest::newRow("all zero") << QList<double>{0, 0, 0, 0} << QList<double>{0, 0};
    // The second equation is twice the first, B included, so there are endless solutions. That
    // counts as a failure just as having none would.
    QTest::newRow("singular") << QList<double>{1, 2, 2, 4} << QList<double>{3, 6};
  }

  void failedSolveShowsOneBox() {
    QFETCH(QList<double>, a);
    QFETCH(QList<double>, b);
    Workbench w;
    EnterSystem(*w, a, b);
    // Enabled by hand, so that finding both entries disabled afterwards shows that the failed
    // solve did it.
    w->SetSaveEnabled(true);
    QTest::mouseClick(w->cmdEvaluate, Qt::LeftButton);
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    QCOMPARE(w.dialogs.messages[0].text, QString("Can't Evaluate Matrix"));
    QCOMPARE(w.dialogs.messages[0].title, QString("Error"));
    QCOMPARE(w.dialogs.messages[0].style, MB_OK);                // one OK button, no icon
    QCOMPARE(w->txtXMatrix->text(), QString("X 1\r\nX 2\r\n"));  // untouched
    QVERIFY(!w->mnuSave->isEnabled());
    QVERIFY(!w->mnuSave2->isEnabled());
    QCOMPARE(w->Workspace().matA(2, 2), a[3]);
    QCOMPARE(w->Workspace().matB(2), b[1]);
  }

  // After a solve that cannot be trusted, one warning box with the figures;
  // the X box, the workspace and Save are as after any solve.
  void illConditionedSolveWarns() {
    Workbench w;
    const int n = 10;
    w->txtNumOfRow->setText(QString::number(n));
    QList<double> a, b;
    for (int i = 0; i < n; ++i) {
      // This is the Hilbert matrix, a standard example of bad conditioning; at 10 rows its
      // condition number is about 1e13, which leaves only a few correct digits in a double. The
      // indexes count from 0 here, so A(2, 3) is 1 / (1 + 2 + 1) = 1/4.
      for (int j = 0; j < n; ++j) a << 1.0 / (i + j + 1);
      b << 1.0;
    }
    QTest::mouseClick(w->OptA, Qt::LeftButton);
    // 17 significant digits bring back the same double. With the default of six the window would
    // hold a different matrix.
    for (double v : a) Enter(*w, QString::number(v, 'g', 17));
    QTest::mouseClick(w->OptB, Qt::LeftButton);
    for (double v : b) Enter(*w, QString::number(v, 'g', 17));
    QCOMPARE(w->Workspace().matA(2, 3), 1.0 / 4);
    QTest::mouseClick(w->cmdEvaluate, Qt::LeftButton);
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    const auto& box = w.dialogs.messages[0];
    QCOMPARE(box.title, QString("Warning"));
    QCOMPARE(box.style, MB_OK | MB_ICONEXCLAMATION);
    QVERIFY2(box.text.startsWith("The system is ill-conditioned"), qPrintable(box.text));
    QVERIFY2(box.text.contains("Condition estimate: "), qPrintable(box.text));
    QVERIFY2(box.text.contains("Correct digits to expect: about "), qPrintable(box.text));
    // The engine solves a copy, which leaves the window's workspace alone for the last check. The
    // X box must equal the engine's text exactly: the warning is an extra box and doesn't alter
    // the result.
    velna::EquationWorkspace copy = w->Workspace();
    const velna::EvaluateResult plain = velna::EvaluateMatrix(copy, n);
    QCOMPARE(w->txtXMatrix->text(), QString::fromStdString(plain.text));
    QVERIFY(w->mnuSave->isEnabled());
    QVERIFY(w->mnuSave2->isEnabled());
    QCOMPARE(w->Workspace().matA(2, 3), 1.0 / 4);
  }

  void saveThenOpenRoundTrip() {
    Workbench w;
    EnterSystem(*w, {1, 2, 3, 4}, {5, 9});
    QTest::mouseClick(w->cmdEvaluate, Qt::LeftButton);
    const QString path = QDir::current().filePath("system.vln");
    w.dialogs.fileNames = {path};
    w.dialogs.buttons = {IDYES};  // create the new file
    w->mnuSave->trigger();
    QCOMPARE(FileBytes(path), kSaved);
    QCOMPARE(w->windowTitle(), "Velna Elimination " + path);
    QCOMPARE(w->Workspace().isDirty, std::int16_t(0));
    QCOMPARE(int(w.dialogs.fileRequests.size()), 1);
    const auto& save = w.dialogs.fileRequests[0];
    QCOMPARE(save.kind, FileDialogKind::Save);
    QCOMPARE(save.settings.title, QString("Save Matrix"));
    // The blanks around the bars count. This filter has one after the second bar, where the Open
    // filter further down has none.
    QCOMPARE(save.settings.filter,
             QString("All Files (*.*) |*.*| Text File (*.txt) |*.txt|Velna File (*.vln) |*.vln"));
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    QCOMPARE(w.dialogs.messages[0].style, MB_YESNO | MB_ICONQUESTION);
    QVERIFY(w.dialogs.messages[0].text.contains("Do you want to create it?"));

    // Zeros and a bare caption make sure that the values and title checked below come from the
    // file. The entries also set isDirty to 1, which is the value Open must leave alone.
    EnterSystem(*w, {0, 0, 0, 0}, {0, 0});
    w->setWindowTitle("Velna Elimination");
    w.dialogs.fileNames = {path};
    w->mnuOpen->trigger();
    const auto& open = w.dialogs.fileRequests[1];
    QCOMPARE(open.kind, FileDialogKind::Open);
    QCOMPARE(open.settings.title, QString("Open Velna File"));
    QCOMPARE(open.settings.filter,
             QString("All Files (*.*) |*.*|Text File (*.txt) |*.txt|Velna File (*.vln) |*.vln"));
    QCOMPARE(open.settings.fileName, path);  // one dialog control: it keeps the last name
    QCOMPARE(w->windowTitle(), "Velna Elimination " + path);
    const auto& ws = w->Workspace();
    QCOMPARE(ws.matA(1, 1), 1.0);
    QCOMPARE(ws.matA(1, 2), 2.0);
    QCOMPARE(ws.matA(2, 1), 3.0);
    QCOMPARE(ws.matA(2, 2), 4.0);
    QCOMPARE(ws.matB(1), 5.0);
    QCOMPARE(ws.matB(2), 9.0);
    // The text is compared exactly: two blanks follow each value, and a line of the A box ends in
    // two carriage returns and a line feed. The B box has the usual CR LF.
    QCOMPARE(w->txtAMatrix->text(),
             QString("1.00E+00  2.00E+00  \r\r\n3.00E+00  4.00E+00  \r\r\n"));
    QCOMPARE(w->txtBMatrix->text(), QString("5.00E+00\r\n9.00E+00\r\n"));
    QCOMPARE(ws.isDirty, std::int16_t(1));  // opening leaves it as it was
  }

  void overwritePromptAnsweredNoAsksAgain() {
    Workbench w;
    const QString path = QDir::current().filePath("old.vln");
    WriteFile(path, "previous");
    w.dialogs.fileNames = {path};  // then the dialog is cancelled
    w.dialogs.buttons = {IDNO};
    // The No brings the file dialog back, and its second showing finds no name and is cancelled.
    // That makes two requests but only one message.
    QCOMPARE(w->Save_File(), SaveOutcome::Cancelled);
    QCOMPARE(int(w.dialogs.fileRequests.size()), 2);
    QCOMPARE(w.dialogs.messages[0].style, MB_YESNO | MB_ICONEXCLAMATION);
    QVERIFY(w.dialogs.messages[0].text.contains("already exists"));
    QCOMPARE(FileBytes(path), QByteArray("previous"));
    w.dialogs.fileNames = {path};
    w.dialogs.buttons = {IDYES};
    QCOMPARE(w->Save_File(), SaveOutcome::Saved);
    QVERIFY(FileBytes(path).startsWith(" 2\r\n"));
  }

  void saveRefusesAMissingFolder() {
    Workbench w;
    // The missing folder is noticed before any question about creating the file, so the single
    // message is the complaint about the path.
    w.dialogs.fileNames = {QDir::current().filePath("no/such/folder/x.vln")};
    QCOMPARE(w->Save_File(), SaveOutcome::Cancelled);
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    QVERIFY(w.dialogs.messages[0].text.contains("Path does not exist"));
    QCOMPARE(int(w.dialogs.fileRequests.size()), 2);  // back to the dialog
  }

  void cancelledSaveChangesNothing() {
    Workbench w;
    // Typing in the value box is enough to set isDirty, with no value stored in A yet.
    Type(w->txtValue, "1");
    QCOMPARE(w->Workspace().isDirty, std::int16_t(1));
    QCOMPARE(w->Save_File(), SaveOutcome::Cancelled);
    QCOMPARE(w->Workspace().isDirty, std::int16_t(1));
    QCOMPARE(w->windowTitle(), QString("Velna Elimination"));
    QVERIFY(w.dialogs.messages.empty());
  }

  void failedSaveIsShownAndKeepsCaptionAndDirty() {
    Workbench w;
    Type(w->txtValue, "1");
    // The folder exists, so the name gets past the path check and the user is asked about creating
    // the file; only the write fails. Message 0 is that question and message 1 the failure.
    const QString path = QDir::current().filePath(QString(300, 'n'));  // name too long
    w.dialogs.fileNames = {path};
    w.dialogs.buttons = {IDYES};
    QCOMPARE(w->Save_File(), SaveOutcome::Failed);
    QCOMPARE(int(w.dialogs.messages.size()), 2);
    QCOMPARE(w.dialogs.messages[1].title, QString("Save Matrix"));
    QVERIFY(!w.dialogs.messages[1].text.isEmpty());
    QCOMPARE(w->windowTitle(), QString("Velna Elimination"));
    QCOMPARE(w->Workspace().isDirty, std::int16_t(1));
  }

  void cancelledOpenChangesNothing() {
    Workbench w;
    w->mnuOpen->trigger();
    QCOMPARE(int(w.dialogs.fileRequests.size()), 1);
    QVERIFY(w.dialogs.messages.empty());
    QCOMPARE(w->windowTitle(), QString("Velna Elimination"));
    // The A box is empty after start-up, so any text here would mean that the cancelled Open had
    // rendered the matrix.
    QCOMPARE(w->txtAMatrix->text(), QString());
  }

  void openAcceptsOnlyAnExistingFile() {
    Workbench w;
    w.dialogs.fileNames = {QDir::current().filePath("missing.vln")};
    w->mnuOpen->trigger();
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    QVERIFY(w.dialogs.messages[0].text.contains("File not found"));
    // After the message the dialog is shown again, and this time it is cancelled for want of a
    // name.
    QCOMPARE(int(w.dialogs.fileRequests.size()), 2);
    QCOMPARE(w->windowTitle(), QString("Velna Elimination"));
  }

  void failedOpenIsShownAndChangesNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    // The first two lines take 57 bytes with their line ends, so the cut falls three letters into
    // "MatrixA", before any value of A.
    QTest::newRow("ends early") << kSaved.left(60);
    // The window starts with 2 rows, and this file announces 3.
    QTest::newRow("larger than the workspace") << QByteArray(
        " 3\r\nh\r\nMatrixA\r\n1,2,3,\r\n4,5,6,\r\n7,8,9,\r\nMatrixX\r\nX\r\nX\r\nX\r\n"
        "MatrixB\r\n1\r\n2\r\n3\r\n");
  }

  void failedOpenIsShownAndChangesNothing() {
    QFETCH(QByteArray, content);
    Workbench w;
    // Gives A(1, 1) a value that the last file would replace with 1 if its cells were stored
    // before the size was refused.
    Enter(*w, "7");
    const QString path = QDir::current().filePath("bad.vln");
    WriteFile(path, content);
    w.dialogs.fileNames = {path};
    w->mnuOpen->trigger();
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    QCOMPARE(w.dialogs.messages[0].title, QString("Open Velna File"));
    QVERIFY(!w.dialogs.messages[0].text.isEmpty());
    QCOMPARE(w->windowTitle(), QString("Velna Elimination"));
    QCOMPARE(w->Workspace().matA(1, 1), 7.0);
    QCOMPARE(w->Workspace().matA(1, 2), 0.0);
  }

  void openingASmallerFileFillsTheLeadingCells() {
    Workbench w;
    EnterSystem(*w, {1, 2, 3, 4}, {5, 6});
    const QString path = QDir::current().filePath("one.vln");
    // The file has one equation and the window two. Only A(1, 1) and B(1) are taken from it; the
    // size and the other cells stay, so the A box still shows two rows.
    WriteFile(path,
              " 1\r\nh\r\nMatrixA\r\n-2.50E+00,\r\nMatrixX\r\nX( 1)= 0\r\nMatrixB\r\n8.00E+00\r\n");
    w.dialogs.fileNames = {path};
    w->mnuOpen->trigger();
    QVERIFY(w.dialogs.messages.empty());
    QCOMPARE(w->Workspace().matA(1, 1), -2.5);
    QCOMPARE(w->Workspace().matA(2, 2), 4.0);
    QCOMPARE(w->Workspace().matB(1), 8.0);
    QCOMPARE(w->Workspace().matB(2), 6.0);
    QCOMPARE(w->txtAMatrix->text(),
             QString("-2.50E+00  2.00E+00  \r\r\n3.00E+00  4.00E+00  \r\r\n"));
  }

  void bothSaveEntriesRunTheSave() {
    Workbench w;
    // Save is off until a solve succeeds, so it is enabled by hand to try the second entry without
    // one. No name is queued, and the dialog ends as cancelled.
    w->SetSaveEnabled(true);
    w->mnuSave2->trigger();
    QCOMPARE(int(w.dialogs.fileRequests.size()), 1);
    QCOMPARE(w.dialogs.fileRequests[0].settings.title, QString("Save Matrix"));
  }
};

// Creates the QApplication that the windows need, then runs the slots of the class.
QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
