// Splash: picture background, a blue inner rectangle and an edge of black
// and white lines that frames the borderless window.
#include "workbench/window/main/splash.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QProgressBar>

#include "workbench/window/platform/fixed_colours.h"
#include "workbench/window/platform/resources.h"
#include "workbench/window/platform/twips.h"

namespace velna::ui {

// Shows a fixed-size picture window with a progress bar that runs from 0 to 100. The constructor
// calls InitResources before it loads the picture and centres the window after its size is fixed.
// paintEvent draws the picture first and the frame lines over it, and a mouse release hides the
// window without deleting it.
Splash::Splash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      progress_(new QProgressBar(this)),
      art_((InitResources(), QPixmap(":/velna/splash.png"))) {
  setObjectName("Splash");
  setFixedSize(TwipsToPixels(6090), TwipsToPixels(5640));
  SetFixedColours(this, QPalette::Window, QColor(192, 192, 192), QPalette::WindowText, Qt::black);
  setAutoFillBackground(true);
  progress_->setObjectName("Progress");
  progress_->setGeometry(TwipsRect(405, 4995, 5250, 210));
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  CentreOnScreen(*this);
}

void Splash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, art_);
  p.setPen(QColor(0, 0, 255));
  p.setBrush(Qt::NoBrush);
  const QRect shape = TwipsRect(45, 45, 5940, 5460);
  // With a one-pixel pen drawRect covers one pixel more than the given width and height, so one is
  // taken off each.
  p.drawRect(shape.adjusted(0, 0, -1, -1));
  const QRect edge = rect().adjusted(0, 0, -1, -1);
  p.setPen(Qt::black);
  p.drawRect(edge);
  p.setPen(Qt::white);
  p.drawRect(edge.adjusted(1, 1, -1, -1));
}

void Splash::mouseReleaseEvent(QMouseEvent* event) {
  hide();
  event->accept();
}

}  // namespace velna::ui
