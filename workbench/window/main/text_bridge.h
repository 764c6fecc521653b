// The engine's number texts for Qt strings. The workbench's texts are ASCII,
// so Latin-1 carries them byte for byte.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QLineEdit>

#include <cmath>
#include <cstdint>
#include <string>

#include "workbench/engine/number_text.h"

namespace velna::ui {

inline double Number(const QString& text) {
  return LeadingNumber(text.toLatin1().toStdString());
}
inline double Number(const QLineEdit* field) {
  return Number(field->text());
}

inline QString Text(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}
inline QString SignedText(double number) {
  return Text(SignedNumberText(number));
}

// A text assigned by a handler leaves the caret at the start, so keys typed
// next go in front of it (typing "abc" into a clamped box keeps "1"). An
// assignment that changes nothing does nothing, the caret included.
inline void Assign(QLineEdit* field, const QString& text) {
  if (field->text() == text) return;
  field->setText(text);
  field->setCursorPosition(0);
}

// A value as a 16-bit whole number: nearest, a tie going to the even one.
inline int Whole16(double value) {
  const double r = std::nearbyint(value);
  if (r < INT16_MIN) return INT16_MIN;
  if (r > INT16_MAX) return INT16_MAX;
  return static_cast<int>(r);
}

}  // namespace velna::ui
