// Dimension fields: mirroring, the resize keeping what fits, the spinners'
// lower end, the position brought within the size, Backspace, and the mended
// treatment of sizes that are fractional or above the largest size.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "workbench/window/main/matrix_box.h"
#include "workbench/window/testing/window_fixture.h"

using namespace velna::ui;
using namespace velna::ui::test;

namespace {

// Fills A(i, j) = 10 i + j and B(i) = 100 i directly.
void Fill(Velna& w) {
  // In the 2 x 2 system this gives A 11, 12, 21, 22 and B 100, 200, so a lost or moved cell shows
  // in the comparison. The values bypass the window's boxes, which keep showing what they last
  // rendered.
  auto& ws = w.Workspace();
  for (int i = 1; i <= ws.rows(); ++i) {
    for (int j = 1; j <= ws.cols(); ++j) ws.matA(i, j) = 10 * i + j;
    ws.matB(i) = 100 * i;
  }
}

// Selects the field's text and types `keys` as the user would.
void Retype(QLineEdit* field, const QString& keys) {
  // The focus comes first because getting it makes the field take its snapshot of A, which the
  // resizes then work from.
  Focus(field);
  field->selectAll();
  // Delete empties the selected text in one change. Typed keys replace the selection with the
  // first character, so the window sees each prefix: "12" resizes to 1 and then to 12.
  if (keys.isEmpty())
    QTest::keyClick(field, Qt::Key_Delete);
  else
    Type(field, keys);
}

// A survives exactly within the leading `kept` square, B within `kept`.
void CheckSurvivors(Velna& w, int size, int kept) {
  // With size 3 and kept 2, A(2,2) must be 22 and B(2) 200, while A(3,1), A(2,3) and B(3) must be
  // 0. A failed QCOMPARE returns from this helper alone; the calling test goes on but counts as
  // failed.
  const auto& ws = w.Workspace();
  QCOMPARE(ws.rows(), size);
  QCOMPARE(ws.cols(), size);
  for (int i = 1; i <= size; ++i) {
    for (int j = 1; j <= size; ++j)
      QCOMPARE(ws.matA(i, j), i <= kept && j <= kept ? 10.0 * i + j : 0.0);
    QCOMPARE(ws.matB(i), i <= kept ? 100.0 * i : 0.0);
    QCOMPARE(ws.matX(i), 0.0);
  }
}

}  // namespace

// Each test opens its own Workbench, so sizes, messages and spinner positions don't carry over.
// The window starts on a 2 x 2 system, which is why the tables reckon with 2 as the size before
// the edit. A slot ending in _data fills the table for the slot of the same name, which runs once
// per row.
class DimensionsTest : public QObject {
  Q_OBJECT

 private slots:
  void editMirrorsAndResizes_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");  // in both fields
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("kept");
    for (const char* f : {"txtNumOfRow", "txtNumOfCol"}) {
      const auto row = [&](const char* name, const char* keys, const char* shown, int size,
                           int kept) {
        QTest::newRow(qPrintable(QString("%1 %2").arg(f, name)))
            << f << keys << shown << size << kept;
      };
      row("grow to 3", "3", "3", 3, 2);
      row("3x reads as 3", "3x", "3x", 3, 2);
      row("cleared", "", "1", 1, 1);
      row("zero", "0", "1", 1, 1);
      row("same size 2x", "2x", "2x", 2, 2);
    }
  }

  void editMirrorsAndResizes() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, size);
    QFETCH(int, kept);
    Workbench w;
    Enter(*w, "0");  // renders the 2 x 2 boxes
    // Must follow the Enter, which would otherwise store 0 over A(1,1) = 11. The boxes therefore
    // still show zeros, and a refresh by the resize would change their text.
    Fill(*w);
    const QString aBox = w->txtAMatrix->text(), xBox = w->txtXMatrix->text();
    // Switched on by hand so that the checks below can see the edit switch it off.
    w->SetSaveEnabled(true);
    Retype(w->findChild<QLineEdit*>(field), keys);
    QCOMPARE(w->txtNumOfRow->text(), shown);
    QCOMPARE(w->txtNumOfCol->text(), shown);
    CheckSurvivors(*w, size, kept);
    // The spinners hold the negated position, so three rows give a minimum of -3.
    QCOMPARE(w->VScrollRow->minimum(), -size);
    QCOMPARE(w->VScrollCol->minimum(), -size);
    QCOMPARE(w->Workspace().isDirty, std::int16_t(1));
    QVERIFY(!w->mnuSave->isEnabled());
    QVERIFY(!w->mnuSave2->isEnabled());
    QCOMPARE(w->txtAMatrix->text(), aBox);  // no box is refreshed
    QCOMPARE(w->txtXMatrix->text(), xBox);
    QVERIFY(w.dialogs.messages.empty());
  }

  void assignedNegativeSizeBecomesOne() {
    Workbench w;
    Fill(*w);
    Focus(w->txtNumOfRow);
    w->txtNumOfRow->setText("-4");
    QCOMPARE(w->txtNumOfRow->text(), QString("1"));
    QCOMPARE(w->txtNumOfCol->text(), QString("1"));
    CheckSurvivors(*w, 1, 1);
  }

  void fiveToTwelvePassesThroughOne() {
    Workbench w;
    Retype(w->txtNumOfRow, "5");
    Focus(w->txtValue);  // the next focus on the field snapshots the filled A
    Fill(*w);
    Retype(w->txtNumOfRow, "12");  // "1" first: a 1 x 1 system on the way
    QCOMPARE(w->txtNumOfCol->text(), QString("12"));
    CheckSurvivors(*w, 12, 1);
  }

  void backspaceOnOneCharacter_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("size");
    // Removing the only character would leave the field empty, which the clearing case above turns
    // into 1; Backspace must give 2 instead.
    QTest::newRow("5 becomes 2") << "5"
                                 << "2" << 2;
    QTest::newRow("2 stays 2") << "2"
                               << "2" << 2;
    QTest::newRow("12 loses a character") << "12"
                                          << "1" << 1;
  }

  void backspaceOnOneCharacter() {
    QFETCH(QString, start);
    QFETCH(QString, after);
    QFETCH(int, size);
    Workbench w;
    Retype(w->txtNumOfCol, start);
    w->txtNumOfCol->end(false);
    QTest::keyClick(w->txtNumOfCol, Qt::Key_Backspace);
    QCOMPARE(w->txtNumOfCol->text(), after);
    QCOMPARE(w->txtNumOfRow->text(), after);
    QCOMPARE(w->Workspace().rows(), size);
  }

  void shrinkBringsThePositionWithin_data() {
    QTest::addColumn<bool>("bySpinner");
    QTest::newRow("reached with the spinner") << true;
    QTest::newRow("typed into the box") << false;
  }

  void shrinkBringsThePositionWithin() {
    QFETCH(bool, bySpinner);
    Workbench w;
    Retype(w->txtNumOfRow, "3");
    if (bySpinner) {
      // Possible only after the growth to 3: a scroll bar holds its value within its range, which
      // ended at -2 before.
      w->VScrollRow->setValue(-3);
      w->VScrollCol->setValue(-3);
    } else {
      // Assigning the text leaves the spinners at -1, so here the shrink has to move them to -2 as
      // well as rewrite the boxes.
      w->txtCurrentRow->setText("3");
      w->txtCurrentCol->setText("3");
    }
    Retype(w->txtNumOfRow, "2");
    QCOMPARE(w->txtCurrentRow->text(), QString(" 2"));
    QCOMPARE(w->txtCurrentCol->text(), QString(" 2"));
    QCOMPARE(w->VScrollRow->value(), -2);
    QCOMPARE(w->VScrollCol->value(), -2);
    Enter(*w, "7");  // stores inside the 2 x 2 system
    QCOMPARE(w->Workspace().matA(2, 2), 7.0);
  }

  void snapshotIsTakenWhenTheFieldGetsTheFocus() {
    Workbench w;
    Fill(*w);  // after the last snapshot: only a focus makes it count
    Focus(w->txtNumOfRow);
    w->txtNumOfRow->selectAll();
    Type(w->txtNumOfRow, "3");
    CheckSurvivors(*w, 3, 2);
  }

  void sizesOutsideTheRangeBecomeWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    const QString largest = "1000 is the largest size: the system has been set to 1000 x 1000.";
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, neither with a message.
    QTest::newRow("2.5 to the even 2") << "2.5"
                                       << "2"
                                       << "";
    QTest::newRow("3.5 to the even 4") << "3.5"
                                       << "4"
                                       << "";
    QTest::newRow("2.7 to 3") << "2.7"
                              << "3"
                              << "";
    QTest::newRow("0.4 to 1") << "0.4"
                              << "1"
                              << "";
    QTest::newRow("1001 to 1000") << "1001"
                                  << "1000" << largest;
    QTest::newRow("1e9 to 1000") << "1e9"
                                 << "1000" << largest;
    QTest::newRow("1000 kept") << "1000"
                               << "1000"
                               << "";
  }

  void sizesOutsideTheRangeBecomeWhole() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    Workbench w;
    Focus(w->txtNumOfRow);
    // Assigned whole, since typing 1001 would resize to 1, 10 and 100 on the way.
    w->txtNumOfRow->setText(text);
    QCOMPARE(w->txtNumOfRow->text(), shown);
    QCOMPARE(w->txtNumOfCol->text(), shown);
    QCOMPARE(w->Workspace().rows(), shown.toInt());
    QCOMPARE(w->VScrollRow->minimum(), -shown.toInt());
    QCOMPARE(int(w.dialogs.messages.size()), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) QCOMPARE(w.dialogs.messages[0].text, message);
  }

  void typingPastTheLargestSizeStopsThere() {
    Workbench w;
    // The first four keys give 1, 10, 100 and 1000, all accepted; the fifth makes 10000, which is
    // set back to 1000 with the one message.
    Retype(w->txtNumOfCol, "10000");
    QCOMPARE(w->txtNumOfCol->text(), QString("1000"));
    QCOMPARE(w->txtNumOfRow->text(), QString("1000"));
    QCOMPARE(w->Workspace().rows(), 1000);
    QCOMPARE(int(w.dialogs.messages.size()), 1);
  }
};

// Supplies main with the application object and runs the private slots. The moc output is included
// after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(DimensionsTest)
#include "dimensions_test.moc"
