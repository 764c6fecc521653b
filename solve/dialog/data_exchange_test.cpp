// One exchange pass over a small form of three boxes: what each field kind
// accepts and stores, the message of each failure, the failing box focused
// with its text selected, and the pass stopping at the first failure.
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "solve/dialog/data_exchange.h"
#include "solve/dialog/testing/fake_modal_ui.h"

using solve::FakeModalUi;
using solve::ddx::DataExchange;

namespace {

// The form: a name, an integer 0..10000, a real 0..1e13.
struct Form {
  // Declared before the boxes because their initialisers take its address. As their parent it also
  // deletes them, so the raw pointers need no cleanup.
  QWidget window;
  QLineEdit* name = new QLineEdit(&window);
  QLineEdit* count = new QLineEdit(&window);
  QLineEdit* real = new QLineEdit(&window);
  QString nameValue = QStringLiteral("old");
  int countValue = 3;
  float realValue = 1.0f;

  // Each check must directly follow the Text call of its own box, since a failure is reported on
  // the box exchanged last. The same sequence serves both directions; the DataExchange passed in
  // decides which.
  void Exchange(DataExchange& dx) {
    dx.Text(name, nameValue);
    dx.MaxChars(nameValue, 255);
    dx.Text(count, countValue);
    dx.MinMaxInt(countValue, 0, 10000);
    dx.Text(real, realValue);
    dx.MinMaxFloat(realValue, 0.0f, 1e13f);
  }
};

}  // namespace

class DataExchangeTest : public QObject {
  Q_OBJECT

 private slots:
  void showSetsTextsAndLimit();
  void save_data();
  void save();
};

// In the show direction the values go to the boxes and MaxChars sets the length limit instead of
// checking, so nothing can raise an alert. The float 1.0 shows as "1", without a decimal point.
void DataExchangeTest::showSetsTextsAndLimit() {
  Form form;
  FakeModalUi ui;
  DataExchange dx(ui, false);
  form.Exchange(dx);
  QVERIFY(!dx.failed());
  QCOMPARE(form.name->text(), "old");
  QCOMPARE(form.count->text(), "3");
  QCOMPARE(form.real->text(), "1");
  QCOMPARE(form.name->maxLength(), 255);
  QVERIFY(ui.alerts.isEmpty());
}

void DataExchangeTest::save_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("count");
  QTest::addColumn<QString>("real");
  QTest::addColumn<QString>("message");  // empty: the pass succeeds
  // A successful row uses -1, which makes save() skip the focus and selection checks.
  QTest::addColumn<int>("failing");      // 0 name, 1 count, 2 real
  QTest::addColumn<int>("countAfter");
  QTest::addColumn<float>("realAfter");

  // The longest name allowed; one more character in the third row crosses the limit.
  const QString n255(255, u'n');
  QTest::newRow("all good") << "new"
                            << " 42 "
                            << "2.5e3"
                            << "" << -1 << 42 << 2500.0f;
  QTest::newRow("255 characters") << n255 << "0"
                                  << "0"
                                  << "" << -1 << 0 << 0.0f;
  // The count 7 and the real 2 are valid, yet the form keeps 3 and 1: the failure on the name
  // turned the later calls into no-ops.
  QTest::newRow("256 characters") << n255 + u'n' << "7"
                                  << "2"
                                  << "Please enter no more than 255 characters." << 0 << 3 << 1.0f;
  // A failed read leaves the old count 3 in place, unlike the range failures below, which leave
  // the new value stored.
  QTest::newRow("count not integer") << "new"
                                     << "abc"
                                     << "2"
                                     << "Please enter an integer." << 1 << 3 << 1.0f;
  QTest::newRow("count empty") << "new"
                               << ""
                               << "2"
                               << "Please enter an integer." << 1 << 3 << 1.0f;
  QTest::newRow("count minus zero") << "new"
                                    << "-0"
                                    << "2"
                                    << "Please enter an integer." << 1 << 3 << 1.0f;
  // The range check runs on the stored value, as the exchange defines it.
  QTest::newRow("count above range")
      << "new"
      << "20000"
      << "2"
      << "Please enter an integer between 0 and 10000." << 1 << 20000 << 1.0f;
  QTest::newRow("count below range")
      << "new"
      << "-1"
      << "2"
      << "Please enter an integer between 0 and 10000." << 1 << -1 << 1.0f;
  // The count is exchanged before the real fails, so its new value 5 stays stored; only the real
  // keeps its old 1.
  QTest::newRow("real not number") << "new"
                                   << "5"
                                   << "inf"
                                   << "Please enter a number." << 2 << 5 << 1.0f;
  QTest::newRow("real point zero") << "new"
                                   << "5"
                                   << ".0"
                                   << "Please enter a number." << 2 << 5 << 1.0f;
  // The bounds in the message go through ShowFloat, hence the three-digit exponent in 1e+013.
  QTest::newRow("real above range")
      << "new"
      << "5"
      << "2e13"
      << "Please enter a number between 0 and 1e+013." << 2 << 5 << 2e13f;
  QTest::newRow("real below range")
      << "new"
      << "5"
      << "-1"
      << "Please enter a number between 0 and 1e+013." << 2 << 5 << -1.0f;
  // 1e300 is a valid double, so the read succeeds. Narrowed to float it is expected to become
  // infinity, which then fails the range check and not the number check.
  QTest::newRow("real beyond float") << "new"
                                     << "5"
                                     << "1e300"
                                     << "Please enter a number between 0 and 1e+013." << 2 << 5
                                     << std::numeric_limits<float>::infinity();
}

void DataExchangeTest::save() {
  QFETCH(QString, name);
  QFETCH(QString, count);
  QFETCH(QString, real);
  QFETCH(QString, message);
  QFETCH(int, failing);
  QFETCH(int, countAfter);
  QFETCH(float, realAfter);

  Form form;
  form.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form.window));
  // The boxes are filled directly and no show pass ran, so no 255 limit is set on the name box.
  // That lets the 256-character text reach the check in the save direction.
  form.name->setText(name);
  form.count->setText(count);
  form.real->setText(real);
  FakeModalUi ui;
  DataExchange dx(ui, true);
  form.Exchange(dx);

  QCOMPARE(dx.failed(), !message.isEmpty());
  // Comparing the whole list also proves that a failing pass alerts exactly once.
  QCOMPARE(ui.alerts, message.isEmpty() ? QStringList() : QStringList{message});
  QCOMPARE(form.nameValue, name);  // a text is stored before its length is checked
  QCOMPARE(form.countValue, countAfter);
  QCOMPARE(form.realValue, realAfter);
  if (failing >= 0) {
    QLineEdit* boxes[] = {form.name, form.count, form.real};
    QLineEdit* box = boxes[failing];
    // The window's own focusWidget() names the child last given focus, so this holds even if the
    // window is not the active one.
    QCOMPARE(form.window.focusWidget(), box);
    // This also holds for the empty count, where both texts are empty.
    QCOMPARE(box->selectedText(), box->text());
  }
}

QTEST_MAIN(DataExchangeTest)
#include "data_exchange_test.moc"
