// The banner window and its 100 ms ticker.
#include "workbench/window/about/scroll_window.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QLineEdit>

#include "workbench/window/about/banner_text.h"
#include "workbench/window/platform/design_fonts.h"
#include "workbench/window/platform/fixed_colours.h"
#include "workbench/window/platform/twips.h"

namespace velna::ui {

TimerTicker::TimerTicker() {
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &BannerTicker::tick);
}

Scroll::Scroll(const QString& bannerMessage, std::unique_ptr<BannerTicker> ticker, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      scrollingmsg_(new QLineEdit(this)),
      timer1_(std::move(ticker)) {
  setObjectName("Scroll");
  setWindowTitle("Tarnwick Partners");
  // Closing unloads the window; the next About loads a fresh one.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(TwipsToPixels(3375), TwipsToPixels(525));

  scrollingmsg_->setObjectName("Scrollingmsg");
  scrollingmsg_->setFrame(false);
  scrollingmsg_->setGeometry(TwipsRect(120, 120, 3495, 285));
  SetFixedColours(scrollingmsg_, QPalette::Base, QColor(192, 192, 192), QPalette::Text, Qt::black);
  scrollingmsg_->setFont(SansFont(8.25));

  CentreOnScreen(*this);
  bannerText_ = InitialBannerText(bannerMessage.toLatin1().toStdString());
  connect(timer1_.get(), &BannerTicker::tick, this, &Scroll::Timer1_Timer);
  timer1_->Start();
}

Scroll::~Scroll() = default;

void Scroll::Timer1_Timer() {
  RotateBanner(bannerText_);
  scrollingmsg_->setText(bannerText());
  // setText leaves the caret at the end and the view would follow it there;
  // the banner is read from its first character.
  scrollingmsg_->setCursorPosition(0);
}

void Scroll::closeEvent(QCloseEvent* event) {
  timer1_->Stop();
  QWidget::closeEvent(event);
}

}  // namespace velna::ui
