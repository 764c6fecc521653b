// Average character width as dialog managers define it: the width of the 52
// Latin letters divided by 52, rounded.
#include "solve/dialog/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

namespace solve {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Adding half of 52 rounds to nearest: a width of 338 (6.5 per letter) gives 7, while 337 gives
  // 6.
  baseX_ = (letters + 26) / 52;
  baseY_ = metrics.height();
}

QRect DialogUnits::Rect(int x, int y, int w, int h) const {
  // Convert the corners, not the extent, so adjacent controls stay adjacent.
  const int left = X(x);
  const int top = Y(y);
  // With baseX_ 7, x = 1, w = 1 spans pixels 2 to 4 and its neighbour x = 2, w = 1 spans 4 to 5:
  // they touch, though their widths differ.
  return QRect(left, top, X(x + w) - left, Y(y + h) - top);
}

QFont DialogFont() {
  const QStringList candidates = {QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  for (const QString& family : candidates) {
    if (QFontDatabase::hasFamily(family)) {
      font.setFamily(family);
      break;
    }
  }
  font.setPointSize(8);
  return font;
}

// Label geometry, frame and text must be set before the call, as the fit is measured against
// contentsRect().
void NarrowToFit(std::initializer_list<QLabel*> labels) {
  const auto fits = [](const QLabel* label, int stretch) {
    QFont font = label->font();
    font.setStretch(stretch);
    return QFontMetrics(font).horizontalAdvance(label->text()) < label->contentsRect().width() - 1;
  };
  // The stretch carries over from label to label and only shrinks, so it ends at what the tightest
  // one needs. At 75 it stops, even if a text is still too wide.
  int stretch = 100;
  for (const QLabel* label : labels)
    while (stretch > 75 && !fits(label, stretch)) stretch -= 5;
  for (QLabel* label : labels) {
    QFont font = label->font();
    font.setStretch(stretch);
    label->setFont(font);
  }
}

void ShowFocusMark(QWidget* dialog) {
  dialog->setAttribute(Qt::WA_KeyboardFocusChange);
}

}  // namespace solve
