// Twips, rounding and the centring formula shared by the workbench windows.
#include "workbench/window/platform/twips.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <cmath>

namespace velna::ui {

namespace {

// With no screen the factor falls back to 96 dpi, or 15 twips per pixel, so the conversions still
// have a divisor.
double PrimaryDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInch() : 96.0;
}

}  // namespace

double TwipsPerPixel(double logicalDpi) {
  return 1440.0 / logicalDpi;
}

int TwipsToPixels(double twips) {
  // lround takes a tie away from zero, unlike RoundHalfEven: at 96 dpi, 22.5 twips are 1.5 pixels
  // and become 2.
  return static_cast<int>(std::lround(twips / TwipsPerPixel(PrimaryDpi())));
}

double PixelsToTwips(int pixels) {
  return pixels * TwipsPerPixel(PrimaryDpi());
}

QRect TwipsRect(double left, double top, double width, double height) {
  // Each value is rounded by itself, so the right edge can be a pixel off the converted sum: at 96
  // dpi, left 7.5 and width 7.5 give 1 + 1, while 15 twips are 1 pixel.
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
               TwipsToPixels(height));
}

double RoundHalfEven(double value) {
  return std::nearbyint(value);
}

QPoint CentredTopLeftTwips(double screenWidth, double screenHeight, double windowWidth,
                           double windowHeight) {
  // nearbyint rounds ties to even under the default rounding mode; the cast
  // truncates toward zero as the integer division does.
  const auto half = [](double d) { return static_cast<int>(RoundHalfEven(d)) / 2; };
  // A window larger than the screen gives a negative corner: a difference of -7 becomes -3, not
  // -4.
  return QPoint(half(screenWidth - windowWidth), half(screenHeight - windowHeight));
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect avail = screen->geometry();
  const QRect frame = window.frameGeometry();
  const QPoint twips =
      CentredTopLeftTwips(PixelsToTwips(avail.width()), PixelsToTwips(avail.height()),
                          PixelsToTwips(frame.width()), PixelsToTwips(frame.height()));
  // The formula knows sizes only, so the screen's own origin is added here; otherwise a window on
  // a second screen would land on the first.
  window.move(avail.left() + TwipsToPixels(twips.x()), avail.top() + TwipsToPixels(twips.y()));
}

}  // namespace velna::ui
