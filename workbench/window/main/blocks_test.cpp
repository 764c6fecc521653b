// Whole matrices in and out of the window: Paste Block from the menu and
// from Ctrl+V in the value box, the copies of A, B and X, Import and Export,
// the File menu's entries and when they are enabled.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <bit>
#include <cstring>
#include <random>

#include "workbench/engine/delimited_text.h"
#include "workbench/engine/display_files.h"
#include "workbench/window/main/matrix_box.h"
#include "workbench/window/main/text_bridge.h"
#include "workbench/window/testing/window_fixture.h"

using namespace velna;
using namespace velna::ui;
using namespace velna::ui::test;

namespace {

// Compares bytes, not values: 0.0 and -0.0 are equal to == but differ here, and so does a result
// that is off in its last bit only.
bool SameBits(const double* x, const double* y, int count) {
  return std::memcmp(x, y, sizeof(double) * std::size_t(count)) == 0;
}

// A 3 x 3 system with A = 1..9 and B = 10..12, saved and not edited since.
void StartWithThree(Velna& w) {
  // Setting the box text is what resizes the workspace, so it must come before the cells of row
  // and column 3 are written.
  w.txtNumOfRow->setText("3");
  EquationWorkspace& ws = w.Workspace();
  for (int i = 1; i <= 3; ++i) {
    // Counts along the rows: A(2, 3) gets 3 * (2 - 1) + 3 = 6.
    for (int j = 1; j <= 3; ++j) ws.matA(i, j) = 3 * (i - 1) + j;
    ws.matB(i) = 9 + i;
  }
  // Cleared last, so a test can tell whether the step it runs sets it again.
  ws.isDirty = 0;
}

// The clipboard is shared by the whole application and outlives a single test, so a test has to
// fill it before it pastes.
void SetClipboard(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
}

// The text the A box should show for the present workspace. It comes from the engine's own
// rendering, so the tests tie the box to the workspace without fixing the number format here.
QString RenderedA(Velna& w) {
  return Text(MatrixAText(w.Workspace(), w.Workspace().rows()));
}

QString RenderedB(Velna& w) {
  return Text(MatrixBText(w.Workspace(), w.Workspace().rows()));
}

// A well-conditioned system whose values use every bit of their doubles.
void FillSolvable(EquationWorkspace& ws, std::uint64_t seed) {
  std::mt19937_64 bits(seed);
  // The shift leaves 52 random bits, which fill the fraction of a double; the constant adds the
  // sign and exponent of 1.0. That gives a value from 1 up to but not including 2, and subtracting
  // 1.5 moves it to -0.5 up to 0.5. With all random bits zero the result is 1.0 - 1.5 = -0.5.
  const auto fraction = [&] {
    return std::bit_cast<double>((bits() >> 12) | 0x3FF0000000000000) - 1.5;
  };
  const int n = ws.rows();
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) ws.matA(i, j) = fraction();
    // Makes the diagonal outweigh the rest of its row, so the matrix can't be singular. For n = 6
    // the diagonal is at least 5.5, while the five other cells add up to at most 2.5 in size.
    ws.matA(i, i) += n;
    // The factor keeps B within 5e-8 of zero, so its text needs an exponent or many digits to come
    // back with the same bits.
    ws.matB(i) = fraction() * 1e-7;
  }
}

// A failed open is recorded as a test failure, but QVERIFY leaves only this function and the
// calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The marker tells a file that can't be opened from an empty one, and it shows up in the output of
// a failed comparison.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// Each test drives a window through scripted dialogs: fileNames and buttons are queues of answers
// set beforehand, while fileRequests and messages record what was asked and shown. A file dialog
// that finds no name left in its queue counts as cancelled.
class BlocksTest : public QObject {
  Q_OBJECT

 private slots:
  void pasteBlock_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("intoB");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QList<double>>("a");  // A and B afterwards, when stored
    QTest::addColumn<QList<double>>("b");
    QTest::addColumn<QString>("message");  // when refused
    const QList<double> a0{1, 2, 3, 4, 5, 6, 7, 8, 9}, b0{10, 11, 12};
    // Pasted at row 2, column 2, the block replaces 5, 6, 8 and 9. The line end after -4 must not
    // count as a third row, which would no longer fit.
    QTest::newRow("spreadsheet TSV with CR LF")
        << "-1\t-2\r\n-3\t-4\r\n"
        << false << 2 << 2 << QList<double>{1, 2, 3, 4, -1, -2, 7, -3, -4} << b0 << "";
    QTest::newRow("commas") << "0.5,-0.25,1e-3" << false << 3 << 1
                            << QList<double>{1, 2, 3, 4, 5, 6, 0.5, -0.25, 1e-3} << b0 << "";
    QTest::newRow("semicolons") << "7;8\n9;10\n"
                                << false << 1 << 2 << QList<double>{1, 7, 8, 4, 9, 10, 7, 8, 9}
                                << b0 << "";
    // Blanks before the first value make no empty cell, a run of blanks is one separator, and +6
    // is read as 6.
    QTest::newRow("blank runs") << "  -5    +6\n"
                                << false << 1 << 1 << QList<double>{-5, 6, 3, 4, 5, 6, 7, 8, 9}
                                << b0 << "";
    // The paste starts in the last column, so a comma before the line end that opened a second
    // column would make the block too wide.
    QTest::newRow("trailing separator")
        << "1.5,\r\n2.5,\r\n"
        << false << 1 << 3 << QList<double>{1, 2, 1.5, 4, 5, 2.5, 7, 8, 9} << b0 << "";
    QTest::newRow("empty line at the end")
        << "0\t0\t0\n\n"
        << false << 2 << 1 << QList<double>{1, 2, 3, 0, 0, 0, 7, 8, 9} << b0 << "";
    // The bad value is the last of four, yet A must still equal a0: nothing is stored until the
    // whole block has been read. The row and column in the message count from 1 within the block,
    // not within A.
    QTest::newRow("not a number") << "1\t2\n3\tx\n"
                                  << false << 1 << 1 << a0 << b0
                                  << "Row 2, column 2 of the pasted block: \"x\" is not a number.";
    // The two columns would fit, but three rows from row 2 would need a row 4. The message gives
    // the block's size and the position it was to start from.
    QTest::newRow("too large")
        << "1 2\n3 4\n5 6\n"
        << false << 2 << 1 << a0 << b0
        << "A block of 3 rows and 2 columns does not fit into the 3 x 3 matrix A from row 2, "
           "column 1.";
    // The current column is 3 here and plays no part, since B has a single column: -1 and -2 go to
    // rows 2 and 3.
    QTest::newRow("B, one column") << "-1\r\n-2\r\n"
                                   << true << 2 << 3 << a0 << QList<double>{10, -1, -2} << "";
    QTest::newRow("B, two columns")
        << "-1\t-2\r\n"
        << true << 1 << 1 << a0 << b0 << "B takes a single column; the block has 2 columns.";
    QTest::newRow("B, too long") << "1\n2\n3\n"
                                 << true << 2 << 1 << a0 << b0
                                 << "A block of 3 values does not fit into the 3 rows of B from "
                                    "row 2.";
  }

  void pasteBlock() {
    QFETCH(QString, text);
    QFETCH(bool, intoB);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QList<double>, a);
    QFETCH(QList<double>, b);
    QFETCH(QString, message);
    Workbench w;
    StartWithThree(*w);
    QTest::mouseClick(intoB ? w->OptB : w->OptA, Qt::LeftButton);
    w->txtCurrentRow->setText(QString::number(row));
    w->txtCurrentCol->setText(QString::number(col));
    // Reset after the clicks and position changes above, and to the opposite of what a stored
    // block must leave: not dirty, and Save enabled. Either outcome can then be told from no
    // reaction at all.
    w->Workspace().isDirty = 0;
    w->SetSaveEnabled(true);
    const QString aBox = w->txtAMatrix->text(), xBox = w->txtXMatrix->text();
    SetClipboard(text);
    w->mnuPasteBlock->trigger();

    const EquationWorkspace& ws = w->Workspace();
    for (int i = 1; i <= 3; ++i) {
      // The expected lists count from 0 and the workspace from 1, so A(2, 3) is compared with
      // a[5].
      for (int j = 1; j <= 3; ++j) QCOMPARE(ws.matA(i, j), a[3 * (i - 1) + (j - 1)]);
      QCOMPARE(ws.matB(i), b[i - 1]);
    }
    if (message.isEmpty()) {
      QVERIFY(w.dialogs.messages.empty());
      QCOMPARE(w->txtAMatrix->text(), RenderedA(*w));
      QCOMPARE(w->txtBMatrix->text(), RenderedB(*w));
      // A stored block puts the X box back to its plain labels, because an earlier solution would
      // not belong to the new A or B.
      QCOMPARE(w->txtXMatrix->text(), QString("X 1\r\nX 2\r\nX 3\r\n"));
      // isDirty is a 16-bit integer, and the cast gives QCOMPARE the same type on both sides.
      QCOMPARE(ws.isDirty, std::int16_t(1));
      QVERIFY(!w->mnuSave->isEnabled());
    } else {
      QCOMPARE(int(w.dialogs.messages.size()), 1);
      QCOMPARE(w.dialogs.messages[0].title, QString("Paste Block"));
      QCOMPARE(w.dialogs.messages[0].text, message);
      QCOMPARE(w->txtAMatrix->text(), aBox);
      QCOMPARE(w->txtXMatrix->text(), xBox);
      QCOMPARE(ws.isDirty, std::int16_t(0));
      QVERIFY(w->mnuSave->isEnabled());
    }
    QCOMPARE(w->txtCurrentRow->text(), QString::number(row));  // the position stays
  }

  void ctrlVInTheValueBox() {
    Workbench w;
    Focus(w->txtValue);
    SetClipboard("2.5");  // one value: into the box, as typed
    QTest::keyClick(w->txtValue, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->txtValue->text(), QString("2.5"));
    // Pasting a single value fills the box only; the cell at the current position is still zero.
    QCOMPARE(w->Workspace().matA(1, 1), 0.0);

    SetClipboard("1\t2\r\n3\t4\r\n");  // a block: into A, the box keeps its text
    QTest::keyClick(w->txtValue, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->txtValue->text(), QString("2.5"));
    QCOMPARE(w->Workspace().matA(2, 1), 3.0);
    QCOMPARE(w->txtAMatrix->text(), RenderedA(*w));
    QVERIFY(w.dialogs.messages.empty());
  }

  void ctrlShiftVPastesFromAnywhere() {
    Workbench w;
    // With the focus on a button, the value box can't handle the key, so the paste has to come
    // from the menu entry's shortcut. The text is one row of two values, and the 9 lands in A(1,
    // 2).
    Focus(w->cmdEvaluate);
    SetClipboard("8 9");
    QTest::keyClick(w->cmdEvaluate, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->Workspace().matA(1, 2), 9.0);
  }

  void copyThenPasteGivesTheSameBits() {
    Workbench w;
    w->txtNumOfRow->setText("6");
    FillSolvable(w->Workspace(), 7);
    // Two values that are easily lost in text: a negative zero, whose sign a plain comparison
    // would not miss, and 5e-324, the smallest positive double. They are set after the fill, which
    // would overwrite them.
    w->Workspace().matA(1, 1) = -0.0;
    w->Workspace().matA(2, 3) = 5e-324;
    QTest::mouseClick(w->cmdEvaluate, Qt::LeftButton);
    // A copy, not a reference, as the workspace is zeroed further down. It is taken after the
    // solve so that it holds X as well.
    const EquationWorkspace before = w->Workspace();

    w->mnuCopyA->trigger();
    const QString a = QGuiApplication::clipboard()->text();
    w->mnuCopyB->trigger();
    const QString b = QGuiApplication::clipboard()->text();
    QVERIFY(w->mnuCopyX->isEnabled());
    w->mnuCopyX->trigger();
    // X can't be pasted back into the window, so its text goes through the block reader directly
    // and is compared with the solved values.
    const Result<NumberBlock> x =
        ReadNumberBlock(QGuiApplication::clipboard()->text().toStdString(), kPastedBlock);
    QVERIFY(x.ok());
    QVERIFY(SameBits(x.value.values.data(), before.matX.data(), 6));

    EquationWorkspace& ws = w->Workspace();
    // Zeroed so that the bits compared below can only have come from the paste. With 6 rows and
    // columns, A is one run of 36 values.
    std::fill_n(ws.matA.data(), 36, 0.0);
    std::fill_n(ws.matB.data(), 6, 0.0);
    // The position is still row 1, column 1, and A is the target until OptB is clicked, so both
    // blocks land where they were copied from.
    QVERIFY(w->PasteBlock(a));
    QTest::mouseClick(w->OptB, Qt::LeftButton);
    QVERIFY(w->PasteBlock(b));
    QVERIFY(SameBits(ws.matA.data(), before.matA.data(), 36));
    QVERIFY(SameBits(ws.matB.data(), before.matB.data(), 6));
    QVERIFY(a.startsWith("-0\t"));
  }

  void importThenExportGivesTheSameBits_data() {
    QTest::addColumn<int>("n");
    QTest::newRow("1") << 1;
    QTest::newRow("3") << 3;
    QTest::newRow("50") << 50;
  }

  void importThenExportGivesTheSameBits() {
    QFETCH(int, n);
    Workbench w;
    // A workspace of its own, filled through the engine and not through the window, gives the
    // import something independent to be compared with.
    EquationWorkspace source;
    InitWorkspace(source);
    QVERIFY(ResizeWorkspace(source, n, n).ok);
    // The size is also the seed, so each table row has its own numbers and gets the same ones on
    // every run.
    FillSolvable(source, std::uint64_t(n));
    const QString in = QDir::current().filePath("in.csv");
    WriteFile(in, QByteArray::fromStdString(SystemText(source, n, ',')));
    w.dialogs.fileNames = {in};
    w->Workspace().isDirty = 0;
    w->mnuImport->trigger();
    QVERIFY(w.dialogs.messages.empty());
    QCOMPARE(w.dialogs.fileRequests[0].settings.title, QString("Import Matrix"));
    QCOMPARE(w->txtNumOfRow->text(), QString::number(n));
    QCOMPARE(w->txtNumOfCol->text(), QString::number(n));
    const EquationWorkspace& ws = w->Workspace();
    QCOMPARE(ws.rows(), n);
    QVERIFY(SameBits(ws.matA.data(), source.matA.data(), n * n));
    QVERIFY(SameBits(ws.matB.data(), source.matB.data(), n));
    QCOMPARE(w->txtAMatrix->text(), RenderedA(*w));
    QCOMPARE(w->txtBMatrix->text(), RenderedB(*w));
    QCOMPARE(ws.isDirty, std::int16_t(1));

    // The import replaced A and B, and Export writes X too, so it has to wait for a solve.
    QVERIFY(!w->mnuExport->isEnabled());  // X is not a solution yet
    QTest::mouseClick(w->cmdEvaluate, Qt::LeftButton);
    QVERIFY(w->mnuExport->isEnabled());
    const QString out = QDir::current().filePath("out.txt");
    w.dialogs.fileNames = {out};
    w->mnuExport->trigger();
    QVERIFY(w.dialogs.messages.empty());
    QCOMPARE(w.dialogs.fileRequests[1].settings.title, QString("Export Matrix"));
    const QByteArray written = FileBytes(out);
    // The file name's ending chooses the separator: .txt gives tabs here, while a .csv file in
    // exportAsksBeforeReplacing has commas.
    QVERIFY(written.contains('\t'));
    const Result<NumberBlock> back = ReadNumberBlock(written.toStdString(), kPastedBlock);
    QVERIFY(back.ok());
    // Each line holds a row of A, then its B, then its X, which makes 5 values for n = 3.
    QCOMPARE(back.value.cols, n + 2);
    for (int i = 0; i < n; ++i) {
      const double* line = back.value.values.data() + std::size_t(i) * (n + 2);
      QVERIFY(SameBits(line, source.matA.data() + std::size_t(i) * n, n));
      QVERIFY(SameBits(line + n, source.matB.data() + i, 1));
      QVERIFY(SameBits(line + n + 1, ws.matX.data() + i, 1));
    }
  }

  void aBadImportChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // after the path
    QTest::newRow("not a number") << QByteArray("1,2,3\r\n4,5,x\r\n") << ": \"x\" is not a number.";
    // Three lines stand for three equations, and two values a line fit none of the three accepted
    // widths.
    QTest::newRow("wrong shape")
        << QByteArray("1 2\n3 4\n5 6\n")
        << " holds 3 lines of 2 values; a system of 3 equations needs lines of 3 (A), 4 (A and B) "
           "or 5 values (A, B and X).";
    // Only the final period is compared, so the wording for a file without values is left open.
    QTest::newRow("empty") << QByteArray("\r\n") << ".";
  }

  void aBadImportChangesNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Workbench w;
    StartWithThree(*w);
    // A(1, 1) already holds 1, so this entry leaves the numbers of A as they were.
    Enter(*w, "1");  // renders the boxes
    w->Workspace().isDirty = 0;
    const EquationWorkspace before = w->Workspace();
    const QString aBox = w->txtAMatrix->text();
    const QString path = QDir::current().filePath("bad.csv");
    WriteFile(path, bytes);
    // ImportFile is called directly, without a file dialog, so the one message below can only be
    // about the file's content.
    QVERIFY(!w->ImportFile(path));
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    QCOMPARE(w.dialogs.messages[0].title, QString("Import Matrix"));
    QVERIFY2(w.dialogs.messages[0].text.endsWith(message), qPrintable(w.dialogs.messages[0].text));
    QVERIFY(w.dialogs.messages[0].text.contains(path));
    // The "x" is the third value of the second line. The tag is wrapped in a QString so that the
    // text is compared and not two pointers.
    if (QString(QTest::currentDataTag()) == "not a number")
      QVERIFY(w.dialogs.messages[0].text.startsWith("Line 2, column 3 of "));
    const EquationWorkspace& ws = w->Workspace();
    QCOMPARE(w->txtNumOfRow->text(), QString("3"));
    QVERIFY(SameBits(ws.matA.data(), before.matA.data(), 9));
    QVERIFY(SameBits(ws.matB.data(), before.matB.data(), 3));
    QCOMPARE(ws.isDirty, std::int16_t(0));
    QCOMPARE(w->txtAMatrix->text(), aBox);
  }

  void anImportOfAAloneKeepsB() {
    Workbench w;
    StartWithThree(*w);
    const QString path = QDir::current().filePath("a.txt");
    // Two lines of two values are A alone, so the system shrinks from 3 rows to 2. The file has no
    // B, and B(2) stays 9 + 2 = 11 from StartWithThree.
    WriteFile(path, "1 0\n0 1\n");
    QVERIFY(w->ImportFile(path));
    QCOMPARE(w->txtNumOfRow->text(), QString("2"));
    QCOMPARE(w->Workspace().matA(1, 2), 0.0);
    QCOMPARE(w->Workspace().matB(2), 11.0);  // the rows that remain keep their B
  }

  void aFailedExportIsShown() {
    Workbench w;
    QTest::mouseClick(w->OptA, Qt::LeftButton);
    // The position moves on after each entry, so these four fill A with 2, 0, 0, 2. The system can
    // then be solved, which enables Export.
    Enter(*w, "2");
    Enter(*w, "0");
    Enter(*w, "0");
    Enter(*w, "2");
    QTest::mouseClick(w->cmdEvaluate, Qt::LeftButton);
    w.dialogs.fileNames = {QDir::current().filePath(QString(300, 'n'))};  // name too long
    w->mnuExport->trigger();
    // Export asks nothing before it creates a new file, unlike Save, so the only message is the
    // failure.
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    QCOMPARE(w.dialogs.messages[0].title, QString("Export Matrix"));
    QVERIFY(!w.dialogs.messages[0].text.isEmpty());
  }

  void exportAsksBeforeReplacing() {
    Workbench w;
    // The cells left alone are zero: A is the identity and B is zero, so X is zero too.
    w->Workspace().matA(1, 1) = w->Workspace().matA(2, 2) = 1;
    QTest::mouseClick(w->cmdEvaluate, Qt::LeftButton);
    const QString path = QDir::current().filePath("x.csv");
    WriteFile(path, "previous");
    w.dialogs.fileNames = {path};
    // No leads back to the file dialog, which finds no second name. The old content must still be
    // there after that.
    w.dialogs.buttons = {IDNO};  // then the dialog is cancelled
    w->mnuExport->trigger();
    QCOMPARE(FileBytes(path), QByteArray("previous"));
    QVERIFY(w.dialogs.messages[0].text.contains("already exists"));
    w.dialogs.fileNames = {path};
    w.dialogs.buttons = {IDYES};
    w->mnuExport->trigger();
    // Each line is a row of the identity, followed by a 0 for B and a 0 for X.
    QCOMPARE(FileBytes(path), QByteArray("1,0,0,0\r\n0,1,0,0\r\n"));
  }

  void fileMenuEntries() {
    Workbench w;
    struct Entry {
      QAction* action;
      const char* caption;
      QKeySequence key;
      bool enabled;  // at start
    };
    // Listed in menu order, separators included, because the loop below compares by position. A
    // new menu entry needs its row here at the same place; an empty QKeySequence stands for no
    // shortcut.
    const Entry entries[] = {
        {w->mnuOpen, "&Open", QKeySequence("Ctrl+O"), true},
        {w->mnuImport, "&Import", QKeySequence(), true},
        {w->mnuSave, "&Save", QKeySequence("Ctrl+S"), false},
        {w->mnuExport, "&Export", QKeySequence(), false},
        {w->mnuSepBlock, "", QKeySequence(), true},
        {w->mnuPasteBlock, "&Paste Block", QKeySequence("Ctrl+Shift+V"), true},
        {w->mnuCopyA, "Copy &A", QKeySequence(), true},
        {w->mnuCopyB, "Copy &B", QKeySequence(), true},
        {w->mnuCopyX, "Cop&y X", QKeySequence(), false},
        {w->mnuSteps, "Show &Steps", QKeySequence("Ctrl+T"), false},
        {w->mnuSepExit, "", QKeySequence(), true},
        {w->mnuExit, "E&xit", QKeySequence(), true},
    };
    const QList<QAction*> items = w->mnuFile->actions();
    QCOMPARE(items.size(), qsizetype(std::size(entries)));
    for (qsizetype i = 0; i < items.size(); ++i) {
      const Entry& e = entries[i];
      QCOMPARE(items[i], e.action);
      QCOMPARE(e.action->text(), QString(e.caption));
      QCOMPARE(e.action->shortcut(), e.key);
      QCOMPARE(e.action->isEnabled(), e.enabled);
      // An entry has an icon exactly when it is not a separator.
      QCOMPARE(e.action->icon().isNull(), e.action->isSeparator());
    }
  }

  void xEntriesFollowTheSolution() {
    Workbench w;
    // True only if all three are enabled, so its negation would hold with just one disabled. The
    // checks after a change therefore look at Export and Copy X separately.
    const auto xEntries = [&] {
      return w->mnuExport->isEnabled() && w->mnuCopyX->isEnabled() && w->mnuSave->isEnabled();
    };
    QVERIFY(!xEntries());
    w->Workspace().matA(1, 1) = w->Workspace().matA(2, 2) = 1;
    QTest::mouseClick(w->cmdEvaluate, Qt::LeftButton);
    QVERIFY(xEntries());
    Enter(*w, "3");  // an edit: the solution is gone
    QVERIFY(!w->mnuExport->isEnabled());
    QVERIFY(!w->mnuCopyX->isEnabled());

    QTest::mouseClick(w->cmdEvaluate, Qt::LeftButton);
    QVERIFY(xEntries());
    // The entry of 3 went to A(1, 1) and moved the position to row 1, column 2. The two rows
    // therefore put 5 in A(1, 2) and 6 in A(2, 2).
    SetClipboard("5\n6");  // into column 2, where Ok left the position
    w->mnuPasteBlock->trigger();
    QCOMPARE(w->Workspace().matA(2, 2), 6.0);
    QVERIFY(!w->mnuExport->isEnabled());
    QVERIFY(!w->mnuCopyX->isEnabled());

    // Open keeps Save as it was, but the X shown no longer solves what was read.
    QTest::mouseClick(w->cmdEvaluate, Qt::LeftButton);
    QVERIFY(xEntries());
    const QString path = QDir::current().filePath("s.vln");
    WriteFile(path,
              " 1\r\n[A][X]=[B]above_line_shows_the_number_of_row/column\r\nMatrixA\r\n"
              "4.00E+00,\r\nMatrixX\r\nX( 1)= 0\r\nMatrixB\r\n1.00E+00\r\n");
    w.dialogs.fileNames = {path};
    w->mnuOpen->trigger();
    QCOMPARE(w->Workspace().matA(1, 1), 4.0);
    QVERIFY(w->mnuSave->isEnabled());
    QVERIFY(!w->mnuExport->isEnabled());
    QVERIFY(!w->mnuCopyX->isEnabled());
  }
};

// The tests need a QApplication for their widgets, which QTEST_MAIN creates before it runs them.
QTEST_MAIN(BlocksTest)
#include "blocks_test.moc"
