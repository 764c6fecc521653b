// The Solve dialog driven as a user would, apart from its runs: the start
// state, validation on Run, the keyboard paths, the About box and the
// context menu.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>

#include "solve/dialog/dialog_units.h"
#include "solve/dialog/testing/dialog_fixture.h"

using namespace solve;

// Opens the dialog through the fixture, sends it mouse, key and context menu events, and reads
// back widgets, alerts, result code and run counter. Alerts and nested dialogs go to ui_, which
// records them, so no test waits for a user. Several cases share one path: a key or click reaches
// a handler, the handler exchanges the fields, and only a successful exchange goes on to close or
// run. The last two cases check how the label fonts are narrowed.
class SolveDialogTest : public DialogFixture {
  Q_OBJECT

 private slots:
  void init() { SetUp(); }
  void cleanup() { TearDown(); }

  void startState();
  void fileNameBoxesHoldAtMost255();
  void validationStopsRun_data();
  void validationStopsRun();
  void enterInField();
  void enterOnButtonAndEscape();
  void about_data();
  void about();
  void focusMarkShowsAtStart();
  void labelsShareOneScale();
  void narrowToFitGivesEveryLabelTheWidestOnesScale();
};

void SolveDialogTest::startState() {
  SolveDialog& dialog = Open();
  QCOMPARE(dialog.windowTitle(), "Solve");
  QCOMPARE(Edit("matrixFile")->text(), "m.dat");
  QCOMPARE(Edit("columnFile")->text(), "s.dat");
  QCOMPARE(Edit("solutionFile")->text(), "solution.dat");
  QCOMPARE(Edit("dimension")->text(), "3");
  QCOMPARE(Edit("discrepancy")->text(), "0");
  QVERIFY(Edit("discrepancy")->isReadOnly());
  QCOMPARE(QApplication::focusWidget(), Button("close"));

  // Tab order is the template's order.
  const QStringList order = {"close",        "run",         "matrixFile", "columnFile",
                             "solutionFile", "discrepancy", "dimension",  "about"};
  // The frames and labels sit in the same focus chain, so widgets that take no focus are skipped
  // to compare only the tab stops.
  QWidget* w = Button("close");
  for (const QString& name : order) {
    QCOMPARE(w->objectName(), name);
    w = w->nextInFocusChain();
    while (w->focusPolicy() == Qt::NoFocus) w = w->nextInFocusChain();
  }
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    QVERIFY(!button->isDefault());
  }
  QStringList labels;
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    QCOMPARE(label->frameShadow(), QFrame::Sunken);
    labels << label->text();
  }
  QCOMPARE(labels, (QStringList{"  Dimension:", "  Colomn FILE:", "  Solution FILE:",
                                "  discrepancy:", "  Matrix FILE:"}));
  // Clicks on the buttons reach them, not the frame around them.
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    QCOMPARE(dialog.childAt(button->geometry().center()), button);
  }
}

// The limit is already set when the dialog opens: the constructor's UpdateData(false) runs the
// same DoDataExchange that sets it. Setting 256 characters therefore keeps 255.
void SolveDialogTest::fileNameBoxesHoldAtMost255() {
  Open();
  for (const char* name : {"matrixFile", "columnFile", "solutionFile"}) {
    Edit(name)->setText(QString(256, u'a'));
    QCOMPARE(Edit(name)->text().size(), 255);
  }
}

void SolveDialogTest::validationStopsRun_data() {
  QTest::addColumn<QString>("dimension");
  QTest::addColumn<QString>("message");
  // Two checks apply in turn: 20000 and -1 parse as integers and fail the range, while the other
  // rows fail to parse. That includes -0, although its value would lie within the range.
  QTest::newRow("above range") << "20000"
                               << "Please enter an integer between 0 and 10000.";
  QTest::newRow("below range") << "-1"
                               << "Please enter an integer between 0 and 10000.";
  QTest::newRow("letters") << "abc"
                           << "Please enter an integer.";
  QTest::newRow("minus zero") << "-0"
                              << "Please enter an integer.";
  QTest::newRow("empty") << ""
                         << "Please enter an integer.";
}

void SolveDialogTest::validationStopsRun() {
  QFETCH(QString, dimension);
  QFETCH(QString, message);
  WriteFile("a.dat", "1 0 0 1");
  WriteFile("s.dat", "1 2");
  SolveDialog& dialog = Open();
  Edit("matrixFile")->setText("a.dat");
  Edit("dimension")->setText(dimension);
  QTest::mouseClick(Button("run"), Qt::LeftButton);

  QCOMPARE(ui_.alerts, QStringList{message});
  QCOMPARE(runs_, 0);
  QVERIFY(!QFile::exists("solution.dat"));
  // The failed exchange puts the focus on the field and selects its text, so typing replaces the
  // bad entry.
  QCOMPARE(dialog.focusWidget(), Edit("dimension"));
  QCOMPARE(Edit("dimension")->selectedText(), dimension);
  QCOMPARE(Edit("dimension")->text(), dimension);  // left for the user to mend
  QVERIFY(dialog.isVisible());
}

void SolveDialogTest::enterInField() {
  SolveDialog& dialog = Open();
  // A failed exchange keeps the dialog open.
  Edit("dimension")->setText("abc");
  // keyPressEvent decides by the focused widget; with the focus still on Close, Return would click
  // that button instead.
  Edit("dimension")->setFocus();
  QTest::keyClick(Edit("dimension"), Qt::Key_Return);
  QCOMPARE(ui_.alerts, QStringList{"Please enter an integer."});
  QVERIFY(dialog.isVisible());

  Edit("dimension")->setText("5");
  // Keypad Enter carries KeypadModifier, which keyPressEvent masks out before it asks for no
  // modifiers. OnOK only validates and accepts, so no run follows.
  QTest::keyClick(Edit("dimension"), Qt::Key_Enter, Qt::KeypadModifier);
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(runs_, 0);
  QVERIFY(!QFile::exists("solution.dat"));
}

void SolveDialogTest::enterOnButtonAndEscape() {
  SolveDialog& dialog = Open([](int, auto&, auto&, auto&, auto&) {
    return RunOutcome{Status::Ok(), 0.5f};
  });
  Button("run")->setFocus();
  // The button is neither default nor auto-default, so it passes Return on to the dialog, whose
  // keyPressEvent clicks it. A count of 1 shows the key does not act twice.
  QTest::keyClick(Button("run"), Qt::Key_Return);
  QCOMPARE(runs_, 1);
  QCOMPARE(Edit("discrepancy")->text(), "0.5");
  QVERIFY(dialog.isVisible());

  // At start the focus is on Close, so Enter closes the program.
  Button("close")->setFocus();
  QTest::keyClick(Button("close"), Qt::Key_Return);
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Rejected));

  Open();
  // QLineEdit leaves Escape to its parent, and QDialog answers it with reject(), without any field
  // exchange. dialog_ is read from here on because the reference was bound by the first Open.
  QTest::keyClick(Edit("matrixFile"), Qt::Key_Escape);
  QVERIFY(!dialog_->isVisible());
  QCOMPARE(dialog_->result(), int(QDialog::Rejected));
  QCOMPARE(ui_.alerts, QStringList());
}

void SolveDialogTest::about_data() {
  QTest::addColumn<bool>("fromMenu");
  QTest::newRow("button") << false;
  QTest::newRow("context menu") << true;
}

void SolveDialogTest::about() {
  QFETCH(bool, fromMenu);
  SolveDialog& dialog = Open();
  if (fromMenu) {
    const QPoint at = dialog.rect().center();
    // The event carries both positions; contextMenuEvent opens the menu at the global one. popup()
    // returns at once, so the test can go on with the menu open.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, dialog.mapToGlobal(at));
    QApplication::sendEvent(&dialog, &event);
    auto* menu = dialog.findChild<QMenu*>("systemMenu");
    QVERIFY(menu && menu->isVisible());
    const QList<QAction*> actions = menu->actions();
    QVERIFY(actions.size() >= 2);
    QVERIFY(actions[actions.size() - 2]->isSeparator());
    QCOMPARE(actions.last()->text(), "&About Solve...");
    // Triggering sends the stored id to OnSysCommand: 16 & 0xFFF0 is 16, which equals kAboutBox.
    // It does not close the menu, hence the close() after it.
    actions.last()->trigger();
    menu->close();
  } else {
    QTest::mouseClick(Button("about"), Qt::LeftButton);
  }
  QCOMPARE(ui_.dialogs.size(), std::size_t{1});
  QCOMPARE(ui_.dialogs[0].title, "About Solve");
  QVERIFY(ui_.dialogs[0].hasPicture);
  QVERIFY(ui_.dialogs[0].labels.size() >= 3);
  QVERIFY(ui_.dialogs[0].labels[0].contains("Version 1.0"));
  QVERIFY(dialog.isVisible());
  QCOMPARE(runs_, 0);
}

void SolveDialogTest::focusMarkShowsAtStart() {
  SolveDialog& dialog = Open();
  QPushButton* close = Button("close");
  QVERIFY(close->hasFocus());
  const QImage focused = close->grab().toImage();
  Button("run")->setFocus(Qt::OtherFocusReason);
  // The style draws its focus mark only where the keyboard focus is shown.
  QVERIFY(close->grab().toImage() != focused);
  Q_UNUSED(dialog);
}

void SolveDialogTest::labelsShareOneScale() {
  SolveDialog& dialog = Open();
  const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
  QCOMPARE(labels.size(), 5);
  for (QLabel* label : labels) {
    QCOMPARE(label->font().stretch(), labels.front()->font().stretch());
    // The contents rectangle leaves out the label's frame, so the text must fit inside the border
    // and not merely inside the widget.
    const int room = label->contentsRect().width();
    QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) < room,
             qPrintable(label->text()));
  }
}

void SolveDialogTest::narrowToFitGivesEveryLabelTheWidestOnesScale() {
  // Three texts in one narrow room: the longest needs the most narrowing.
  QWidget parent;
  QFont font = QApplication::font();
  font.setPixelSize(12);
  QList<QLabel*> labels;
  // The widest text is in the middle, so a scale taken from the first or last label would not
  // pass.
  for (const char* text : {"ab", "abcdefgh", "abcd"}) {
    auto* label = new QLabel(text, &parent);
    label->setFont(font);
    labels.push_back(label);
  }
  // Nine tenths of the widest text's natural width: it must shrink by somewhat over 10 percent,
  // which stays above the 75 checked below.
  const int room = QFontMetrics(font).horizontalAdvance("abcdefgh") * 9 / 10;
  for (QLabel* label : labels) label->setGeometry(0, 0, room, 20);
  NarrowToFit({labels[0], labels[1], labels[2]});
  const int stretch = labels[1]->font().stretch();
  QVERIFY(stretch < 100 && stretch >= 75);
  // The short "ab" would fit without narrowing but takes the same stretch.
  for (QLabel* label : labels) QCOMPARE(label->font().stretch(), stretch);
  QVERIFY(QFontMetrics(labels[1]->font()).horizontalAdvance("abcdefgh") < room - 1);
}

QTEST_MAIN(SolveDialogTest)
#include "solve_dialog_test.moc"
