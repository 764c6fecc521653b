// Layout units of the workbench: positions and sizes are kept in twips
// (1/1440 inch) and turned into pixels with the screen's logical dpi, so the
// window keeps its proportions on any screen.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

class QWidget;

namespace velna::ui {

// Twips per pixel at the given logical dpi (15 at 96 dpi).
double TwipsPerPixel(double logicalDpi);

// Converts with the primary screen's logical dpi.
int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);
QRect TwipsRect(double left, double top, double width, double height);

// Round to the nearest whole number, a tie going to the even neighbour.
double RoundHalfEven(double value);

// Top-left corner, in twips, that centres a window on the screen:
// round(screen - window) div 2 for each axis, div truncating toward zero.
QPoint CentredTopLeftTwips(double screenWidth, double screenHeight, double windowWidth,
                           double windowHeight);

// Moves a window to the centre of its screen without changing its size.
void CentreOnScreen(QWidget& window);

}  // namespace velna::ui
