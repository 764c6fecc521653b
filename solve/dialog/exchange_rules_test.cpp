// The read rules of the integer and real fields, the shown float form and
// the message texts with their values filled in.
#include <cmath>
#include <limits>

#include <QTest>

#include "solve/dialog/exchange_rules.h"

using namespace solve::ddx;

class ExchangeRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void readInteger_data();
  void readInteger();
  void readReal_data();
  void readReal();
  void showFloat_data();
  void showFloat();
  void messages();
};

// In the rows with ok false the value is only a filler, since readInteger() compares it only after
// a successful read.
void ExchangeRulesTest::readInteger_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<int>("value");
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  QTest::newRow("plain") << "3" << true << 3;
  QTest::newRow("blanks and tabs") << " \t42\t " << true << 42;
  QTest::newRow("plus") << "+7" << true << 7;
  QTest::newRow("minus") << "-5" << true << -5;
  QTest::newRow("zero") << "0" << true << 0;
  QTest::newRow("zeros") << "000" << true << 0;
  // The digits are fine here; the refusal comes from the rule that a zero must begin with the
  // digit 0, which "000" above meets.
  QTest::newRow("minus zero") << "-0" << false << 0;
  QTest::newRow("plus zero") << "+0" << false << 0;
  QTest::newRow("empty") << "" << false << 0;
  QTest::newRow("blanks only") << "   " << false << 0;
  QTest::newRow("sign only") << "-" << false << 0;
  QTest::newRow("letters") << "abc" << false << 0;
  QTest::newRow("trailing letters") << "12abc" << false << 0;
  QTest::newRow("two numbers") << "1 2" << false << 0;
  QTest::newRow("point") << "5." << false << 0;
  // The read stops after the 0, and the x left over refuses the text.
  QTest::newRow("hex") << "0x10" << false << 0;
  QTest::newRow("inner sign") << "+-1" << false << 0;
  // Only blanks and tabs are trimmed, so the newline counts as something left after the number.
  QTest::newRow("newline is no blank") << "5\n" << false << 0;
  // The magnitude is capped at 2147483648 while reading, then clamped to the largest int.
  QTest::newRow("too large clamps") << "99999999999" << true << kMax;
  // The capped magnitude, once negated, is exactly the smallest int.
  QTest::newRow("too small clamps") << "-99999999999" << true << kMin;
  // The largest value that passes unchanged, just below the cap.
  QTest::newRow("int max") << "2147483647" << true << kMax;
}

void ExchangeRulesTest::readInteger() {
  QFETCH(QString, text);
  QFETCH(bool, ok);
  QFETCH(int, value);
  const auto read = ReadInteger(text);
  QCOMPARE(read.has_value(), ok);
  if (ok) QCOMPARE(*read, value);
}

void ExchangeRulesTest::readReal_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<double>("value");
  const double inf = std::numeric_limits<double>::infinity();
  QTest::newRow("zero") << "0" << true << 0.0;
  QTest::newRow("zero point zero") << "0.0" << true << 0.0;
  QTest::newRow("fraction") << "1.5" << true << 1.5;
  // Covers the trimming, the sign handled apart from the digits and an exponent without a sign in
  // one text.
  QTest::newRow("exponent and blanks") << " \t-2.5e3 " << true << -2500.0;
  QTest::newRow("leading point") << ".5" << true << 0.5;
  QTest::newRow("trailing point") << "+7." << true << 7.0;
  QTest::newRow("capital exponent") << "1.23E+03" << true << 1230.0;
  // A text as ShowFloat writes it must read back, so that a shown value can be saved unedited.
  QTest::newRow("shown form") << "5.04871e-029" << true << 5.04871e-29;
  // Too large for a double but still a successful read; refusing the infinity is left to the range
  // check.
  QTest::newRow("overflow") << "1e400" << true << inf;
  QTest::newRow("point zero") << ".0" << false << 0.0;
  QTest::newRow("minus zero") << "-0.0" << false << 0.0;
  // The value rounds to zero while the text begins with 1, so the rule on zeros refuses it.
  QTest::newRow("underflow to zero") << "1e-400" << false << 0.0;
  QTest::newRow("empty") << "" << false << 0.0;
  QTest::newRow("point only") << "." << false << 0.0;
  // The e is not taken as an exponent without digits after it, and so remains as an unread rest.
  QTest::newRow("exponent without digits") << "1e" << false << 0.0;
  QTest::newRow("exponent sign only") << "1e+" << false << 0.0;
  QTest::newRow("no mantissa") << "e5" << false << 0.0;
  QTest::newRow("two points") << "1.2.3" << false << 0.0;
  QTest::newRow("comma") << "1,5" << false << 0.0;
  QTest::newRow("inf") << "inf" << false << 0.0;
  QTest::newRow("nan") << "nan" << false << 0.0;
  // As with the integer, the 0 is read and the x ends the number.
  QTest::newRow("hex") << "0x1p3" << false << 0.0;
}

void ExchangeRulesTest::readReal() {
  QFETCH(QString, text);
  QFETCH(bool, ok);
  QFETCH(double, value);
  const auto read = ReadReal(text);
  QCOMPARE(read.has_value(), ok);
  // QCOMPARE allows doubles a tiny relative difference and treats equal infinities as equal, which
  // the overflow row needs.
  if (ok) QCOMPARE(*read, value);
}

void ExchangeRulesTest::showFloat_data() {
  QTest::addColumn<float>("value");
  QTest::addColumn<QString>("shown");
  QTest::newRow("zero") << 0.0f << "0";
  QTest::newRow("tiny") << 5.04871e-29f << "5.04871e-029";
  QTest::newRow("range bound") << 1e13f << "1e+013";
  // Six digits still fit the precision, so no exponent appears; the seven digits of the next row
  // are rounded to 1.23457 and get one.
  QTest::newRow("six digits") << 123456.0f << "123456";
  QTest::newRow("rounded") << 1234567.0f << "1.23457e+006";
}

void ExchangeRulesTest::showFloat() {
  QFETCH(float, value);
  QFETCH(QString, shown);
  QCOMPARE(ShowFloat(value), shown);
}

void ExchangeRulesTest::messages() {
  QCOMPARE(MaxCharsMessage(255), "Please enter no more than 255 characters.");
  QCOMPARE(IntegerRangeMessage(0, 10000), "Please enter an integer between 0 and 10000.");
  // The bounds are floats shown by ShowFloat, so this also fixes 0 without a decimal point.
  QCOMPARE(NumberRangeMessage(0.0f, 1e13f), "Please enter a number between 0 and 1e+013.");
}

// The rules need no widget, so the test runs without an application object and thus without a
// display.
QTEST_APPLESS_MAIN(ExchangeRulesTest)
#include "exchange_rules_test.moc"
