// Field reading and showing rules. The texts are ASCII-only on purpose: any
// other character simply ends the number and fails the read.
#include "solve/dialog/exchange_rules.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "solve/core/numbers/number_format.h"

namespace solve::ddx {
namespace {

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t';
}
bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

// For a text of blanks only, begin reaches end and the result is empty; the second loop stops at
// begin, so it can't run past the start.
QString TrimBlanksAndTabs(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

std::optional<int> ReadInteger(const QString& text) {
  const QString t = TrimBlanksAndTabs(text);
  qsizetype i = 0;
  bool negative = false;
  // The sign is consumed here whichever it is; only a minus sets the flag.
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  const qsizetype digitsBegin = i;
  std::int64_t magnitude = 0;
  // One above the largest int, so that a negated magnitude can still reach the smallest,
  // -2147483648. A positive value at the cap is clamped back to 2147483647 at the end.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<int>::max()} + 1;
  for (; i < t.size() && IsDigit(t[i]); ++i) {
    // Capping at each digit keeps the product far inside 64 bits however long the text is.
    magnitude = std::min(kCap, magnitude * 10 + (t[i].unicode() - u'0'));
  }
  // Refuses a text without digits, such as "" or "-", and one with something left over, such as
  // "12abc".
  if (i == digitsBegin || i != t.size()) return std::nullopt;
  const std::int64_t value = negative ? -magnitude : magnitude;
  // Zero must be written with a leading 0: "-0" and "+0" are not integers here.
  if (value == 0 && t[0] != u'0') return std::nullopt;
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

std::optional<double> ReadReal(const QString& text) {
  const QString t = TrimBlanksAndTabs(text);
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  const qsizetype mantissaBegin = i;
  qsizetype digits = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) ++digits;
  if (i < t.size() && t[i] == u'.') {
    for (++i; i < t.size() && IsDigit(t[i]); ++i) ++digits;
  }
  // Digits on either side of the point count, so "7." and ".5" pass while "." and "e5" fail.
  if (digits == 0) return std::nullopt;
  // The exponent is consumed only if a digit follows. For "1e+" the index stays on the e, and the
  // end-of-text check below refuses it.
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    qsizetype j = i + 1;
    if (j < t.size() && (t[j] == u'+' || t[j] == u'-')) ++j;
    if (j < t.size() && IsDigit(t[j])) {
      for (i = j; i < t.size() && IsDigit(t[i]); ++i) {
      }
    }
  }
  if (i != t.size()) return std::nullopt;

  // from_chars accepts no leading plus, so the sign is left out and applied afterwards. The scan
  // above has also kept out forms such as "inf" that from_chars would take.
  const std::string number = t.mid(mantissaBegin).toStdString();
  double value = 0.0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on range errors; tell overflow
    // (a large exponent) from underflow the way strtod would round them.
    const auto e = number.find_first_of("eE");
    const bool tiny = e != std::string::npos && number.find('-', e) != std::string::npos;
    value = tiny ? 0.0 : HUGE_VAL;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  if (negative) value = -value;
  // This also refuses a number that underflowed: "1e-400" has become 0.0 but begins with 1. "0.0"
  // passes; "-0.0" begins with its sign and does not.
  if (value == 0.0 && t[0] != u'0') return std::nullopt;
  return value;
}

QString ShowInteger(int value) {
  return QString::number(value);
}

QString ShowFloat(float value) {
  // The range messages use this form too, so a change here alters their wording.
  return QString::fromStdString(FormatDiscrepancy(value));
}

QString MaxCharsMessage(int maxChars) {
  return QStringLiteral("Please enter no more than %1 characters.").arg(maxChars);
}

QString IntegerMessage() {
  return QStringLiteral("Please enter an integer.");
}

QString IntegerRangeMessage(int min, int max) {
  return QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max);
}

QString NumberMessage() {
  return QStringLiteral("Please enter a number.");
}

QString NumberRangeMessage(float min, float max) {
  // The two-argument arg fills both places in one step, so the first inserted text is not searched
  // for markers.
  return QStringLiteral("Please enter a number between %1 and %2.")
      .arg(ShowFloat(min), ShowFloat(max));
}

}  // namespace solve::ddx
