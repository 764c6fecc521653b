// The rules of the field exchange that need no widget: how an integer or a
// real number is read from a field's text, how values are shown, and the
// texts of the validation messages.
#pragma once

#include <optional>

#include <QString>

namespace solve::ddx {

// Leading and trailing blanks and tabs removed; other white space is kept.
QString TrimBlanksAndTabs(const QString& text);

// A decimal integer with an optional sign, blanks and tabs around it allowed.
// A value outside the 32-bit range is clamped to it (and so fails any range
// check). A zero whose text does not begin with the digit 0 (-0, +0) is
// refused, as is anything left after the number.
std::optional<int> ReadInteger(const QString& text);

// A decimal real: optional sign, digits with at most one point, optional
// exponent (e or E, optional sign, digits). No inf, nan or hexadecimal form;
// zero whose text does not begin with the digit 0 (.0, -0.0) is refused.
// Values beyond the double range come back infinite.
std::optional<double> ReadReal(const QString& text);

QString ShowInteger(int value);
// %g with 6 significant digits, the exponent signed with three digits.
QString ShowFloat(float value);

QString MaxCharsMessage(int maxChars);
QString IntegerMessage();
QString IntegerRangeMessage(int min, int max);
QString NumberMessage();
QString NumberRangeMessage(float min, float max);

}  // namespace solve::ddx
