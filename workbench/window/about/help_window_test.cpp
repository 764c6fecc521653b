// Help: opened from the menu or F1 in place of the main window, with the
// worked example's texts, and left by OK or its close box.
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "workbench/window/about/help_menu.h"
#include "workbench/window/about/help_window.h"
#include "workbench/window/testing/desktop_fixture.h"

namespace velna::ui::test {

// Opens Help from the main window's menu entry or F1 and checks that the two windows trade places
// in both directions. Each test builds its own ExtrasBench and reaches the dialog through the
// HelpMenu that owns the pointer to it. Qt Test pairs a slot with the one of the same name ending
// in _data, runs it once per row and hands over the values by column name, so QFETCH variables
// must be named like the columns.
class HelpWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void opensInPlaceOfTheMainWindow_data();
  void opensInPlaceOfTheMainWindow();
  void labelsCarryTheExample_data();
  void labelsCarryTheExample();
  void leavingHelpShowsTheMainWindow_data();
  void leavingHelpShowsTheMainWindow();
};

void HelpWindowTest::opensInPlaceOfTheMainWindow_data() {
  QTest::addColumn<bool>("byKey");
  QTest::newRow("How To Use Velna") << false;
  QTest::newRow("F1") << true;
}

void HelpWindowTest::opensInPlaceOfTheMainWindow() {
  QFETCH(bool, byKey);
  ExtrasBench w;
  QCOMPARE(w->mnuHow->text(), QString("How To Use &Velna"));
  if (byKey) {
    // The key goes to a control inside the window, not to the window itself, so F1 has to work
    // from where the focus may lie.
    QTest::keyClick(w->OptA, Qt::Key_F1);
  } else {
    w->mnuHow->trigger();
  }
  Help* help = w.extras->Menu().HelpWindow();
  // A failed QVERIFY returns from the test, so the lines below can use the pointer.
  QVERIFY(help != nullptr && help->isVisible());
  // mnuHow_Click hides the main window before it shows Help.
  QVERIFY(!w->isVisible());
  QCOMPARE(help->windowTitle(), QString("Help"));
  QVERIFY(!help->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!help->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(help->Image1->pixmap().width() > 0);
  QVERIFY(help->Image1->hasScaledContents());
}

void HelpWindowTest::labelsCarryTheExample_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");
  QTest::newRow("Label1") << "Label1"
                          << "Let's say you have the following simultaneous equations :- 1 X + 2 "
                             "Y = 5";
  QTest::newRow("Label2") << "Label2"
                          << "3 X + 4 Y = 9";
  QTest::newRow("Label3") << "Label3"
                          << "Your Matrix A consists of (Row1,Column1) = 1; (Row1,Column2) = 2; "
                             "(Row2,Column1) = 3 and (Row2,Column2) = 4";
  // The runs of six spaces are part of the text. They set the columns apart, while the single
  // space between 2 and 3 is where the row breaks.
  QTest::newRow("Label6") << "Label6"
                          << "1      2 3      4";
  QTest::newRow("Label4")
      << "Label4"
      << "Since there are only 26 alphaberts i.e. A to Z, you can only have a maximum of 26 "
         "equations. However, I decided to use X1 to Xinfinity. So your matrix X would consists "
         "of Row1 = X1 and Row2 = X2 (instead of Row1 = X and Row2 = Y). Theoreticaly, you can "
         "have infinity number of equations with infinity number of unknowns and this program is "
         "able to solve the problem. However, due to one's computer memory limitations, the limit "
         "of number of equations is rather vague.";
  QTest::newRow("Label7") << "Label7"
                          << "X1 X2";
  QTest::newRow("Label8") << "Label8"
                          << "5  9";
  QTest::newRow("Label5") << "Label5"
                          << "Finally Matrix B consists of (Row1 = 5) and (Row2 = 9)";
}

void HelpWindowTest::labelsCarryTheExample() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  ExtrasBench w;
  w->mnuHow->trigger();
  // Looks the label up by object name, so the names given in Help's constructor must match the
  // first column of the rows.
  auto* label = w.extras->Menu().HelpWindow()->findChild<QLabel*>(name);
  QVERIFY(label != nullptr);
  QCOMPARE(label->text(), text);
  // The bordered labels depend on wrapping to show their values in rows.
  QVERIFY(label->wordWrap());
}

// Ok and Enter go through the button's click, CloseBox and Escape through Help::reject(); both
// routes end in OKButton_Click.
enum class Leave { Ok, CloseBox, Enter, Escape };

void HelpWindowTest::leavingHelpShowsTheMainWindow_data() {
  QTest::addColumn<Leave>("how");
  QTest::newRow("OK") << Leave::Ok;
  QTest::newRow("close box") << Leave::CloseBox;
  QTest::newRow("Enter") << Leave::Enter;
  QTest::newRow("Esc") << Leave::Escape;
}

void HelpWindowTest::leavingHelpShowsTheMainWindow() {
  QFETCH(Leave, how);
  ExtrasBench w;
  w->mnuHow->trigger();
  Help* help = w.extras->Menu().HelpWindow();
  QApplication::setActiveWindow(help);
  // focusWidget() is null while no window of the program is active, so the activation has to be
  // complete before the focus is read.
  QVERIFY(QTest::qWaitForWindowActive(help));
  // The keys go where the user's keys go: to the widget with the focus.
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr && focus->window() == help);
  switch (how) {
    case Leave::Ok:
      QCOMPARE(help->OKButton->text(), QString("OK"));
      QTest::mouseClick(help->OKButton, Qt::LeftButton);
      break;
    case Leave::CloseBox:
      // close() returns true only if the close was accepted, which QDialog does here because
      // reject() has already hidden the window.
      QVERIFY(help->close());
      break;
    case Leave::Enter:
      QVERIFY(help->OKButton->isDefault());  // Enter presses it wherever the focus is
      QTest::keyClick(focus, Qt::Key_Return);
      break;
    case Leave::Escape:
      QTest::keyClick(focus, Qt::Key_Escape);
      break;
  }
  QVERIFY(!help->isVisible());
  QVERIFY(w->isVisible());

  // The next How To Use shows the same window again.
  w->mnuHow->trigger();
  // Comparing pointers proves that leaving only hid Help: a deleted one would have cleared
  // HelpMenu's pointer and led to a new object.
  QCOMPARE(w.extras->Menu().HelpWindow(), help);
  QVERIFY(help->isVisible());
}

}  // namespace velna::ui::test

QTEST_MAIN(velna::ui::test::HelpWindowTest)
#include "help_window_test.moc"
