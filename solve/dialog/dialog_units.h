// Dialog units: layout coordinates scaled by the dialog font, a quarter of
// its average character width across and an eighth of its height down.
#pragma once

#include <QFont>
#include <QRect>

#include <initializer_list>

class QLabel;
class QWidget;

namespace solve {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int avgCharWidth, int charHeight) : baseX_(avgCharWidth), baseY_(charHeight) {}

  int X(int du) const { return (du * baseX_ + 2) / 4; }
  int Y(int du) const { return (du * baseY_ + 4) / 8; }
  QRect Rect(int x, int y, int w, int h) const;

 private:
  int baseX_;
  int baseY_;
};

// The dialogs' 8-point sans font. The family the dialogs were designed for
// is rarely installed on Linux, so the first installed of a few metric-close
// sans families stands in for it.
QFont DialogFont();

// The stand-in fonts set some one-line labels wider than the font they were
// laid out for; this narrows the labels' glyphs (down to 75 %) rather than
// let a text be clipped. All the labels get the one scale that fits the
// widest of them, so the texts of a dialog look alike.
void NarrowToFit(std::initializer_list<QLabel*> labels);

// Lets the style draw its focus mark in `dialog`; call it as the dialog shows.
// Qt clears the keyboard cue whenever a window is shown and would mark the
// focus only after the first Tab, so nobody could see what Enter presses.
void ShowFocusMark(QWidget* dialog);

}  // namespace solve
