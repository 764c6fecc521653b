// Cell entry and navigation: store-and-advance in A and B, the clamps, the
// spinners, the focus colours, the matrix boxes' clipboard copy and dropped
// keys, Enter as Ok, and the two faults mended here (a position naming no
// cell, a failure of the display files).
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QTextCursor>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

#include "workbench/window/main/matrix_box.h"
#include "workbench/window/testing/window_fixture.h"

using namespace velna::ui;
using namespace velna::ui::test;

namespace {

// The X box is empty until the first Ok, so finding this text in it also proves that an Ok has run
// on a system of two unknowns.
const QString kTwoPlaceholders = "X 1\r\nX 2\r\n";

// Opened without text mode, so carriage returns reach the comparison unchanged, and Latin-1 turns
// each byte into one character. A relative name is looked up in the current folder. The
// "<missing>" text keeps a file that can't be opened apart from an empty one.
QString FileText(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString("<missing>");
}

// The first position of the box whose caret lies outside its width, or -1
// when every character is in sight.
int FirstPositionOutOfSight(const QPlainTextEdit* box) {
  // A cursor of its own on the document, so that probing the positions moves neither the box's
  // caret nor its selection or scrolling.
  QTextCursor cursor(box->document());
  const int width = box->viewport()->width();
  // characterCount includes the closing paragraph mark, so the last position tried is the one
  // after the final visible character.
  for (int p = 0; p < box->document()->characterCount(); ++p) {
    cursor.setPosition(p);
    // The rectangle is in viewport coordinates: a negative left edge means scrolled off to the
    // left, a right edge at or past the width means cut off on the right.
    const QRect caret = box->cursorRect(cursor);
    if (caret.left() < 0 || caret.right() >= width) return p;
  }
  return -1;
}

}  // namespace

// Each test opens its own Workbench and drives it as a user would, then reads the outcome from
// three places: the window's controls, the stored system in Workspace(), and the messages recorded
// in w.dialogs. Most tests rely on the opening state of a 2 x 2 system, matrix A chosen, position
// (1, 1) and both spinners at -1.
class EntryTest : public QObject {
  Q_OBJECT

 private slots:
  void fourOksFillTwoByTwo() {
    Workbench w;
    // The row and column are the position expected after the Ok, not the cell the value goes into.
    struct Step {
      const char* value;
      const char* row;
      const char* col;
    };
    // The column runs fastest: 1 goes into (1,1) and moves on to (1,2), 2 moves on to (2,1), 3 to
    // (2,2), and 4, stored in the last cell, wraps round to (1,1).
    const Step steps[] = {
        {"1", " 1", " 2"}, {"2", " 2", " 1"}, {"3", " 2", " 2"}, {"4", " 1", " 1"}};
    for (const Step& s : steps) {
      Enter(*w, s.value);
      QCOMPARE(w->txtCurrentRow->text(), QString(s.row));
      QCOMPARE(w->txtCurrentCol->text(), QString(s.col));
      QCOMPARE(w->txtXMatrix->text(), kTwoPlaceholders);
      QCOMPARE(w->txtValue->text(), QString());
      QCOMPARE(QApplication::focusWidget(), w->txtValue);
      QCOMPARE(w->txtValue->palette().color(QPalette::Base), QColor(255, 255, 0));
      QVERIFY(!w->mnuSave->isEnabled());
    }
    const auto& a = w->Workspace().matA;
    QCOMPARE(a(1, 1), 1.0);
    QCOMPARE(a(1, 2), 2.0);
    QCOMPARE(a(2, 1), 3.0);
    QCOMPARE(a(2, 2), 4.0);
    // The boxes hold exactly the bytes of the display files.
    const QString aText = "1.00E+00  2.00E+00  \r\r\n3.00E+00  4.00E+00  \r\r\n";
    // Rows of A end in two carriage returns and a line feed, rows of B in one carriage return and
    // a line feed. text() must give back both forms unchanged.
    QCOMPARE(w->txtAMatrix->text(), aText);
    QCOMPARE(FileText("MatrixA.txt"), aText);
    QCOMPARE(w->txtBMatrix->text(), QString("0.00E+00\r\n0.00E+00\r\n"));
    QCOMPARE(FileText("MatrixB.txt"), w->txtBMatrix->text());
    // What the box displays is a converted form: the longer row ending still counts as a single
    // line break.
    QCOMPARE(w->txtAMatrix->toPlainText(), QString("1.00E+00  2.00E+00  \n3.00E+00  4.00E+00  \n"));
  }

  // The cell after (1,1) is (1,1) again, so the spinners are set to the -1 they already hold. A
  // scroll bar reports no change for an equal value, and with no report the position boxes aren't
  // rewritten.
  void oneByOneStaysAtTheCellAndRewritesNothing() {
    Workbench w;
    w->txtNumOfRow->setText("1");
    w->txtCurrentRow->setText("1");  // no leading blank: a rewrite would show
    Enter(*w, "7");
    QCOMPARE(w->Workspace().matA(1, 1), 7.0);
    QCOMPARE(w->txtCurrentRow->text(), QString("1"));
    QCOMPARE(w->txtCurrentCol->text(), QString(" 1"));
    QCOMPARE(w->txtXMatrix->text(), QString("X 1\r\n"));
  }

  void bMatrixWalksTheRowsOnly() {
    Workbench w;
    // Column 2 is chosen before the switch to B, so the test can tell a column that stands still
    // from one that is reset to 1.
    w->VScrollCol->setValue(-2);
    QTest::mouseClick(w->OptB, Qt::LeftButton);
    QVERIFY(!w->txtCurrentCol->isEnabled());
    QVERIFY(!w->VScrollCol->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w->txtValue);
    const char* rows[] = {" 2", " 1", " 2", " 1"};
    for (int i = 0; i < 4; ++i) {
      // The values 10 to 13 go to rows 1, 2, 1, 2, so the second round overwrites the first and
      // leaves B(1) = 12 and B(2) = 13.
      Enter(*w, QString::number(10 + i));
      QCOMPARE(w->txtCurrentRow->text(), QString(rows[i]));
      QCOMPARE(w->txtCurrentCol->text(), QString(" 2"));
      QCOMPARE(w->VScrollCol->value(), -2);
    }
    QCOMPARE(w->Workspace().matB(1), 12.0);
    QCOMPARE(w->Workspace().matB(2), 13.0);
    // Row 1 and column 2 were the position at the first Ok, so a value stored in the wrong matrix
    // would show up here.
    QCOMPARE(w->Workspace().matA(1, 2), 0.0);
    QTest::mouseClick(w->OptA, Qt::LeftButton);
    QVERIFY(w->txtCurrentCol->isEnabled());
    QVERIFY(w->VScrollCol->isEnabled());
    Enter(*w, "5");  // the column counts again
    QCOMPARE(w->Workspace().matA(1, 2), 5.0);
  }

  // An arrow key on the focused option button selects the other one of the
  // pair; its Click leaves the focus on the value box.
  void arrowKeysChooseTheOtherMatrix_data() {
    QTest::addColumn<bool>("fromB");
    QTest::addColumn<int>("key");
    QTest::newRow("Right from A") << false << int(Qt::Key_Right);
    QTest::newRow("Down from A") << false << int(Qt::Key_Down);
    QTest::newRow("Left from B") << true << int(Qt::Key_Left);
    QTest::newRow("Up from B") << true << int(Qt::Key_Up);
  }

  void arrowKeysChooseTheOtherMatrix() {
    QFETCH(bool, fromB);
    QFETCH(int, key);
    Workbench w;
    QRadioButton* from = fromB ? w->OptB : w->OptA;
    if (fromB) QTest::mouseClick(w->OptB, Qt::LeftButton);
    Focus(from);
    // Something to clear: choosing the other matrix must empty the value box.
    w->txtValue->setText("5");
    // Reset after the setup, so that the 1 expected below can only come from the arrow key.
    w->Workspace().isDirty = 0;
    QTest::keyClick(from, Qt::Key(key));
    // The choice must have flipped: starting from A, B is now checked and the column controls are
    // off; starting from B, the reverse.
    QCOMPARE(w->OptB->isChecked(), !fromB);
    QCOMPARE(w->txtCurrentCol->isEnabled(), fromB);
    QCOMPARE(w->VScrollCol->isEnabled(), fromB);
    QCOMPARE(w->txtValue->text(), QString());
    QCOMPARE(w->Workspace().isDirty, std::int16_t(1));
    QCOMPARE(QApplication::focusWidget(), w->txtValue);
    QCOMPARE(w->txtValue->palette().color(QPalette::Base), QColor(255, 255, 0));
  }

  void clampOfThePositionBoxes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byKeys");  // else assigned as a whole
    QTest::addColumn<QString>("shown");
    for (const char* box : {"txtCurrentRow", "txtCurrentCol"}) {
      const auto row = [&](const char* name, const char* typed, bool byKeys, const char* shown) {
        QTest::newRow(qPrintable(QString("%1 %2").arg(box, name)))
            << box << typed << byKeys << shown;
      };
      row("above the count", "7", true, "2");
      row("emptied", "", true, "1");
      row("zero", "0", true, "1");
      // Assigned in one step, because typing would hand the clamp a lone minus sign before the 3.
      row("negative", "-3", false, "1");
      row("not a number, typed", "abc", true, "1");
      // The clamp looks only at the range: 1.5 lies between 1 and 2 and stays as typed, without
      // rounding.
      row("fraction kept", "1.5", true, "1.5");
      row("in range", "2", true, "2");
      // The replacement is the text of the size field, "2", and not the " 2" with a leading blank
      // that a spinner writes.
      row("count copied as it stands", "9", false, "2");
    }
  }

  void clampOfThePositionBoxes() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, byKeys);
    QFETCH(QString, shown);
    Workbench w;
    auto* field = w->findChild<QLineEdit*>(box);
    Focus(field);
    field->selectAll();
    // Three ways in: one assignment, one Delete on the selected text, or single keys with the
    // clamp acting after each change.
    if (!byKeys)
      field->setText(typed);
    else if (typed.isEmpty())
      QTest::keyClick(field, Qt::Key_Delete);
    else
      Type(field, typed);
    QCOMPARE(field->text(), shown);
    QCOMPARE(w->VScrollRow->value(), -1);  // the clamp never touches a spinner
    QCOMPARE(w->VScrollCol->value(), -1);
  }

  void spinnerArrows_data() {
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("shown");
    // The spinner holds the negated row, so a step down in value raises the row: -1 becomes -2 and
    // the box shows " 2". At -2, the minimum for two rows, the same step changes nothing. The
    // leading blank in the expected text tells a rewrite by the spinner from the text put there by
    // the test.
    QTest::newRow("up at row 1 raises the row")
        << 1 << int(QAbstractSlider::SliderSingleStepSub) << " 2";
    QTest::newRow("up at row 2 does nothing")
        << 2 << int(QAbstractSlider::SliderSingleStepSub) << "2";
    QTest::newRow("down at row 1 does nothing")
        << 1 << int(QAbstractSlider::SliderSingleStepAdd) << "1";
    QTest::newRow("down at row 2 lowers the row")
        << 2 << int(QAbstractSlider::SliderSingleStepAdd) << " 1";
  }

  void spinnerArrows() {
    QFETCH(int, startRow);
    QFETCH(int, action);
    QFETCH(QString, shown);
    Workbench w;
    // Comes before the text is set, because moving the spinner to -2 writes " 2" into the box. The
    // other way round, the plain "2" would be lost and a step without effect could not be
    // recognised.
    w->VScrollRow->setValue(-startRow);
    w->txtCurrentRow->setText(QString::number(startRow));  // unchanged unless the spinner moves
    w->VScrollRow->triggerAction(QAbstractSlider::SliderAction(action));
    QCOMPARE(w->txtCurrentRow->text(), shown);
  }

  void spinnerArrowsClickedWithTheMouse() {
    Workbench w;
    QScrollBar* bar = w->VScrollRow;
    // The style needs a filled-in option to tell where the arrows are. The scroll bar's own
    // function for filling it is protected, so the fields are copied by hand.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    // Gives the centre of the asked part in the bar's own coordinates, which is what mouseClick
    // expects.
    const auto arrow = [&](QStyle::SubControl part) {
      return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
    };
    QTest::mouseClick(bar, Qt::LeftButton, {}, arrow(QStyle::SC_ScrollBarSubLine));
    QCOMPARE(w->txtCurrentRow->text(), QString(" 2"));  // the upper arrow raises the row
    // The first click moved the bar from -1 to -2, so the option is brought up to date before the
    // second arrow is looked up.
    option.sliderPosition = option.sliderValue = bar->value();
    QTest::mouseClick(bar, Qt::LeftButton, {}, arrow(QStyle::SC_ScrollBarAddLine));
    QCOMPARE(w->txtCurrentRow->text(), QString(" 1"));
  }

  void typedPositionDoesNotMoveItsSpinner() {
    Workbench w;
    w->txtCurrentCol->setText("2");
    QCOMPARE(w->VScrollCol->value(), -1);
    // The text in the boxes decides the cell, not the spinner, so 8 goes into (1,2) although
    // VScrollCol still stands at -1.
    Enter(*w, "8");
    QCOMPARE(w->Workspace().matA(1, 2), 8.0);
    QCOMPARE(w->txtCurrentCol->text(), QString("2"));  // VScrollCol set to -1: no change
    QCOMPARE(w->txtCurrentRow->text(), QString(" 2"));
    // With the column box still at "2" and the row now 2, the 9 goes into (2,2), and (2,1) stays
    // 0.
    Enter(*w, "9");
    QCOMPARE(w->Workspace().matA(2, 2), 9.0);
    QCOMPARE(w->Workspace().matA(2, 1), 0.0);
  }

  void emptyValueStoresZeroAndAdvances() {
    Workbench w;
    // A value other than 0, so that the zero stored by the empty box can be told from a cell left
    // alone.
    w->Workspace().matA(1, 1) = 5;
    Enter(*w, "");
    QCOMPARE(w->Workspace().matA(1, 1), 0.0);
    QCOMPARE(w->txtCurrentCol->text(), QString(" 2"));
  }

  void editingTheValueMarksDirtyAndDisablesSave() {
    Workbench w;
    // Enabled first, so that the two checks at the end see a change caused by the typed 3.
    w->SetSaveEnabled(true);
    Type(w->txtValue, "3");
    QCOMPARE(w->Workspace().isDirty, std::int16_t(1));
    QVERIFY(!w->mnuSave->isEnabled());
    QVERIFY(!w->mnuSave2->isEnabled());
  }

  void focusColours_data() {
    QTest::addColumn<QString>("field");
    for (const char* f :
         {"txtCurrentRow", "txtCurrentCol", "txtValue", "txtNumOfRow", "txtNumOfCol"})
      QTest::newRow(f) << f;
  }

  void focusColours() {
    QFETCH(QString, field);
    Workbench w;
    auto* box = w->findChild<QLineEdit*>(field);
    Focus(box);
    QCOMPARE(box->palette().color(QPalette::Base), QColor(255, 255, 0));
    // The option button only serves to take the focus away; it isn't clicked, so the matrix choice
    // stays as it was.
    Focus(w->OptB);
    QCOMPARE(box->palette().color(QPalette::Base), QColor(255, 255, 255));
  }

  void focusColoursFollowTheFocusAcrossAMessageBox() {
    // A real message box takes the activation away: the focus moves back
    // to the value box while the window is inactive.
    FixedFolders folders;
    // Makes the first Ok show the notice about the display files, which is the message box this
    // test needs.
    folders.workingFolderWritable = false;
    QTemporaryDir state;
    folders.stateFolder = state.path();
    // The window works through this pointer, so folders is declared before it and is destroyed
    // after it.
    Workbench w(&folders);
    Focus(w->txtCurrentRow);
    // Runs while the message is up and stands in for a real box, which would take the activation
    // from the window.
    w.dialogs.whileShown = [] { QApplication::setActiveWindow(nullptr); };
    QTest::keyClick(w->txtCurrentRow, Qt::Key_Return);  // Ok; the notice shows
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    // The focus widget was changed while the window was inactive. Only on activation does the
    // value box get its focus event, so the colours are checked after the wait.
    QApplication::setActiveWindow(w.window.get());
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QCOMPARE(QApplication::focusWidget(), w->txtValue);
    QCOMPARE(w->txtValue->palette().color(QPalette::Base), QColor(255, 255, 0));
    QCOMPARE(w->txtCurrentRow->palette().color(QPalette::Base), QColor(Qt::white));
  }

  void matrixBoxesCopyThemselvesOnFocus_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("A") << "txtAMatrix";
    QTest::newRow("B") << "txtBMatrix";
    QTest::newRow("X") << "txtXMatrix";
  }

  void matrixBoxesCopyThemselvesOnFocus() {
    QFETCH(QString, box);
    Workbench w;
    // Fills all three boxes; before the first Ok they are empty and there would be nothing to
    // copy.
    Enter(*w, "-1.5");
    auto* target = w->findChild<MatrixBox*>(box);
    const QString before = target->text();
    QVERIFY(!before.isEmpty());
    // Overwrites whatever the clipboard held, so a match below proves that the focus did the
    // copying.
    QGuiApplication::clipboard()->setText("something else");
    Focus(target);
    // The clipboard gets the stored text with its original line endings, not the converted form on
    // display.
    QCOMPARE(QGuiApplication::clipboard()->text(), before);
    QCOMPARE(target->text(), before);
    QCOMPARE(target->verticalScrollBar()->value(), 0);
  }

  void focusOnTheABoxShowsItsStartAgain() {
    Workbench w;
    // Forty rows make the text taller than the box. The check on the maximum guards this: without
    // anything to scroll, the final comparisons with 0 would hold for no reason.
    w->txtNumOfRow->setText("40");
    Enter(*w, "1");
    QScrollBar* bar = w->txtAMatrix->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    w->txtAMatrix->horizontalScrollBar()->setValue(w->txtAMatrix->horizontalScrollBar()->maximum());
    Focus(w->txtAMatrix);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(w->txtAMatrix->horizontalScrollBar()->value(), 0);
  }

  void matrixBoxesDropEveryTypedCharacter() {
    Workbench w;
    Enter(*w, "3");
    for (MatrixBox* box : {w->txtAMatrix, w->txtBMatrix, w->txtXMatrix}) {
      // The focus itself copies the box, so it has to come before the clipboard is set to "kept".
      Focus(box);
      const QString before = box->text();
      // With everything selected, a single key that got through would replace or delete the whole
      // text, and Ctrl+C would overwrite "kept".
      box->selectAll();
      QGuiApplication::clipboard()->setText("kept");
      Type(box, "12ab");
      QTest::keyClick(box, Qt::Key_Backspace);
      QTest::keyClick(box, Qt::Key_Delete);
      QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);  // not even a copy
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(box->text(), before);
      QCOMPARE(box->toPlainText(), MatrixBox::DisplayForm(before));
      QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
    }
  }

  void enterPressesOkExceptOnAnotherButton_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("okRuns");
    // The names are object names, found again with findChild. The list mixes option buttons,
    // fields, matrix boxes, a spinner and the Ok button itself; with the focus on any of these,
    // Enter must run Ok.
    for (const char* name :
         {"OptA", "OptB", "txtCurrentRow", "txtCurrentCol", "txtValue", "txtNumOfRow",
          "txtNumOfCol", "txtAMatrix", "txtBMatrix", "txtXMatrix", "VScrollRow", "cmdEnterValue"})
      QTest::newRow(name) << name << true;
    QTest::newRow("cmdEvaluate") << "cmdEvaluate" << false;
  }

  void enterPressesOkExceptOnAnotherButton() {
    QFETCH(QString, focus);
    QFETCH(bool, okRuns);
    Workbench w;
    auto* target = w->findChild<QWidget*>(focus);
    Focus(target);
    QTest::keyClick(target, Qt::Key_Return);
    // The value box is empty here, so an Ok stores 0 and renders the placeholders; without an Ok
    // the X box stays empty.
    QCOMPARE(w->txtXMatrix->text() == kTwoPlaceholders, okRuns);
    if (!okRuns) {  // Enter pressed Solve, which fails on the zero system
      QCOMPARE(int(w.dialogs.messages.size()), 1);
      QCOMPARE(w.dialogs.messages[0].text, QString("Can't Evaluate Matrix"));
    }
  }

  void positionNamingNoCellIsRefused_data() {
    QTest::addColumn<bool>("matrixB");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("col");
    QTest::addColumn<QString>("message");
    QTest::newRow("row 0.4") << false << "0.4"
                             << " 1"
                             << "The row 0.4 names no cell: enter a row from 1 to 2.";
    // The half rounds to the even neighbour 0, which is no row. The message quotes the text as
    // entered, ".5", not the rounded number.
    QTest::newRow("row 0.5 rounds to 0") << false << ".5"
                                         << " 1"
                                         << "The row .5 names no cell: enter a row from 1 to 2.";
    QTest::newRow("column 0.4") << false << " 1"
                                << "0.4"
                                << "The column 0.4 names no cell: enter a column from 1 to 2.";
    QTest::newRow("B row 0.4") << true << "0.4"
                               << " 1"
                               << "The row 0.4 names no cell: enter a row from 1 to 2.";
    // An empty message marks the case that must succeed: B has a single column, so a column of 0.4
    // doesn't matter.
    QTest::newRow("B ignores the column") << true << " 1"
                                          << "0.4"
                                          << "";
  }

  void positionNamingNoCellIsRefused() {
    QFETCH(bool, matrixB);
    QFETCH(QString, row);
    QFETCH(QString, col);
    QFETCH(QString, message);
    Workbench w;
    if (matrixB) QTest::mouseClick(w->OptB, Qt::LeftButton);
    // Assigned whole, because typing 0.4 would begin with "0", which the clamp turns into 1 at
    // once.
    w->txtCurrentRow->setText(row);
    w->txtCurrentCol->setText(col);
    w->txtValue->setText("6");
    QTest::keyClick(w->txtValue, Qt::Key_Return);
    // The accepted case ends here, after checking that 6 reached B(1). The checks below are for
    // refused positions only.
    if (message.isEmpty()) {
      QVERIFY(w.dialogs.messages.empty());
      QCOMPARE(w->Workspace().matB(1), 6.0);
      return;
    }
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    QCOMPARE(w.dialogs.messages[0].text, message);
    QCOMPARE(w->txtValue->text(), QString("6"));  // nothing done
    // Still empty, which shows that the refusal came before anything was rendered.
    QCOMPARE(w->txtXMatrix->text(), QString());
    QCOMPARE(w->txtAMatrix->text(), QString());
    // These are the cells that a position rounded or clamped to the nearest valid one could have
    // hit.
    for (double v : {w->Workspace().matA(1, 1), w->Workspace().matA(1, 2), w->Workspace().matB(1)})
      QCOMPARE(v, 0.0);
  }

  void optionButtonTakesAClickAnywhereInItsBox_data() {
    QTest::addColumn<bool>("chooseA");
    QTest::addColumn<bool>("rightEnd");
    QTest::newRow("A, top edge, middle") << true << false;
    QTest::newRow("A, top right corner") << true << true;
    QTest::newRow("B, top edge, middle") << false << false;
    QTest::newRow("B, top right corner") << false << true;
  }

  void optionButtonTakesAClickAnywhereInItsBox() {
    QFETCH(bool, chooseA);
    QFETCH(bool, rightEnd);
    Workbench w;
    QRadioButton* target = chooseA ? w->OptA : w->OptB;
    // A is chosen when the window opens, so B is clicked first to make the click on A a real
    // change.
    if (chooseA) w->OptB->click();
    // The top pixel row, either at the middle or at width - 1, the last pixel still inside the
    // button.
    const QPoint at(rightEnd ? target->width() - 1 : target->width() / 2, 0);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QVERIFY(target->isChecked());
    // Its Click ran: the column controls follow the choice, the value box has the focus.
    QCOMPARE(w->txtCurrentCol->isEnabled(), chooseA);
    QCOMPARE(QApplication::focusWidget(), w->txtValue);
  }

  void longValuesStayInSightInTheXAndBBoxes() {
    Workbench w;
    w->OptB->click();
    // Two Oks fill B(1) and B(2) and bring the row back to 1, so the entries for A that follow
    // begin at (1,1).
    for (const char* v : {"-1.23E+100", "1"}) Enter(*w, v);
    w->OptA->click();
    // Gives 3 on the diagonal and 0 elsewhere, so each unknown is its right side divided by 3:
    // about -4.1E+99 for the first and 0.333... for the second. Both a long exponent and a long
    // fraction then have to fit.
    for (const char* v : {"3", "0", "0", "3"}) Enter(*w, v);
    w->cmdEvaluate->click();
    QVERIFY(w->txtBMatrix->text().startsWith("-1.23E+100\r\n"));
    QVERIFY(w->txtXMatrix->text().contains("3333333333"));  // 1/3 at full length
    for (MatrixBox* box : {w->txtXMatrix, w->txtBMatrix}) {
      QCOMPARE(FirstPositionOutOfSight(box), -1);
      QCOMPARE(box->horizontalScrollBar()->maximum(), 0);  // nothing to scroll to either
    }
  }

  void displayFilesGoToTheStateFolderWhenTheWorkingFolderIsReadOnly() {
    QTemporaryDir home;
    FixedFolders folders;
    folders.workingFolderWritable = false;
    folders.stateFolder = home.path() + "/state/velna";  // made when first needed
    Workbench w(&folders);
    Enter(*w, "4");
    Enter(*w, "5");

    QCOMPARE(int(w.dialogs.messages.size()), 1);  // said once, not at every Ok
    const ScriptedDialogs::Message& notice = w.dialogs.messages[0];
    // The notice has to name both places: the folder that could not be used and the one now in
    // use.
    QVERIFY2(notice.text.contains(folders.stateFolder) && notice.text.contains(w.folder.path()),
             qPrintable(notice.text));
    QCOMPARE(notice.style, MB_OK | MB_ICONINFORMATION);
    QVERIFY(w->txtAMatrix->text().startsWith("4.00E+00  5.00E+00  \r\r\n"));
    QCOMPARE(w->txtAMatrix->text(), FileText(folders.stateFolder + "/MatrixA.txt"));
    QCOMPARE(w->txtBMatrix->text(), FileText(folders.stateFolder + "/MatrixB.txt"));
    // Relative names, so this looks in the working folder, where nothing may have been written.
    QVERIFY(!QFile::exists("MatrixA.txt") && !QFile::exists("MatrixB.txt"));
    QCOMPARE(w->txtCurrentRow->text(), QString(" 2"));  // Ok went on as usual
  }

  // The folder is chosen once, not at every Ok, and again after a failed write.
  void displayFolderIsChosenAgainOnlyAfterAFailure() {
    QTemporaryDir home;
    FixedFolders folders;
    folders.stateFolder = home.path() + "/state";
    // The window keeps using folders through the pointer, so the flag changed further down takes
    // effect while the window is open.
    Workbench w(&folders);
    Enter(*w, "4");
    Enter(*w, "5");
    // Two Oks, but a single look at whether the working folder can be written to.
    QCOMPARE(folders.checks, 1);
    QVERIFY(QFile::exists("MatrixA.txt"));

    // Unwritable now, but only a failed write makes the window look again.
    folders.workingFolderWritable = false;
    // A folder named like the file makes the next write fail whatever the permissions are. The
    // file must be removed first, because mkdir can't create a name that is taken.
    QVERIFY(QFile::remove("MatrixB.txt") && QDir().mkdir("MatrixB.txt"));
    Enter(*w, "6");
    // The failing Ok still uses the folder chosen before. It reports the file and leaves the new
    // choice to the next Ok.
    QCOMPARE(folders.checks, 1);
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    QVERIFY2(w.dialogs.messages[0].text.contains("MatrixB.txt"),
             qPrintable(w.dialogs.messages[0].text));

    // Only the key is pressed, since the failed Ok left the 6 in the value box. This Ok checks the
    // folder a second time, finds it unwritable and moves to the state folder.
    QTest::keyClick(w->txtValue, Qt::Key_Return);  // Ok again: the state folder, said once
    QCOMPARE(folders.checks, 2);
    QCOMPARE(int(w.dialogs.messages.size()), 2);
    QVERIFY(w.dialogs.messages[1].text.contains(folders.stateFolder));
    QCOMPARE(w->txtBMatrix->text(), FileText(folders.stateFolder + "/MatrixB.txt"));
    // The new choice holds from here on: no third check and no third message.
    Enter(*w, "7");
    QCOMPARE(folders.checks, 2);
    QCOMPARE(int(w.dialogs.messages.size()), 2);
  }

  void displayFileFailureIsShownAndTheValueStays() {
    Workbench w;
    QVERIFY(QDir().mkdir("MatrixA.txt"));  // a folder where the file should go
    Enter(*w, "4");
    QCOMPARE(int(w.dialogs.messages.size()), 1);
    QVERIFY2(w.dialogs.messages[0].text.contains("MatrixA.txt"),
             qPrintable(w.dialogs.messages[0].text));
    // The value is stored before the display files are written, so it stays in the system even
    // though the write failed.
    QCOMPARE(w->Workspace().matA(1, 1), 4.0);
    QCOMPARE(w->txtCurrentCol->text(), QString(" 1"));  // no advance
    QCOMPARE(w->txtValue->text(), QString("4"));
    QVERIFY(QDir().rmdir("MatrixA.txt"));
    // The position hasn't moved and the 4 is still in the box, so the second Ok stores it in (1,1)
    // again and this time goes on to column 2.
    QTest::keyClick(w->txtValue, Qt::Key_Return);  // the workbench goes on
    QCOMPARE(w->txtCurrentCol->text(), QString(" 2"));
    QCOMPARE(w->txtAMatrix->text().left(10), QString("4.00E+00  "));
  }
};

// Defines a main of its own, so this file is built as a program separate from the other tests.
QTEST_MAIN(EntryTest)
#include "entry_test.moc"
