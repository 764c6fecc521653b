// The About box itself: its texts and picture, and the keys that end it.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "solve/dialog/about_dialog.h"

using solve::AboutDialog;

class AboutDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void contents();
  // Qt Test pairs this with keys() by the _data suffix and runs keys() once per row.
  void keys_data();
  void keys();
};

void AboutDialogTest::contents() {
  AboutDialog about;
  QCOMPARE(about.windowTitle(), "About Solve");
  const QList<QLabel*> labels = about.findChildren<QLabel*>();
  QCOMPARE(labels.size(), 4);
  QCOMPARE(labels[0]->pixmap().size(), QSize(32, 32));
  QCOMPARE(labels[1]->text(), "               Solve                           Version 1.0");
  QCOMPARE(labels[1]->textFormat(), Qt::PlainText);
  QVERIFY(labels[2]->text().contains("Copyright"));
  QCOMPARE(labels[3]->frameShadow(), QFrame::Sunken);
  auto* ok = about.findChild<QPushButton*>();
  QVERIFY(ok && ok->isDefault());
  QCOMPARE(ok->text(), "OK");
}

void AboutDialogTest::keys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("result");
  QTest::newRow("enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
  QTest::newRow("escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void AboutDialogTest::keys() {
  QFETCH(int, key);
  QFETCH(int, result);
  AboutDialog about;
  about.show();
  QVERIFY(QTest::qWaitForWindowActive(&about));
  // The constructor focused the OK button, so it gets the key. Return clicks it and accepts;
  // Escape passes up to the dialog, which rejects. Without the wait above, focusWidget() could
  // still be null.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
  QVERIFY(!about.isVisible());
  QCOMPARE(about.result(), result);
}

QTEST_MAIN(AboutDialogTest)
#include "about_dialog_test.moc"
