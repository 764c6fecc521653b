// The design gives some controls a fixed background. Each such background is
// set together with its text colour: a dark desktop theme would otherwise
// draw its light text on the design's light background.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

namespace velna::ui {

inline constexpr QRgb kDesignDisabledText = qRgb(128, 128, 128);

inline void SetFixedColours(QWidget* w, QPalette::ColorRole background, const QColor& colour,
                            QPalette::ColorRole text, const QColor& textColour) {
  QPalette pal = w->palette();
  pal.setColor(background, colour);
  pal.setColor(text, textColour);
  pal.setColor(QPalette::Disabled, text, QColor(kDesignDisabledText));
  w->setPalette(pal);
}

}  // namespace velna::ui
