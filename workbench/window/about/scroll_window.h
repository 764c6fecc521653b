// The About banner window `Scroll`: a borderless grey box `Scrollingmsg` in a
// small tool window, showing `bannerText` rotated by one character per tick of
// `Timer1`. The ticker is injected: the program's ticks every 100 ms, a test
// fires its own.
//
//   auto scroll = new Scroll(BannerMessageOf(author), std::make_unique<TimerTicker>());
//   scroll->show();  // the banner moves from the first tick on
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <string>

class QLineEdit;

namespace velna::ui {

// What drives the banner: emits tick() while running.
class BannerTicker : public QObject {
  Q_OBJECT

 public:
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;

 signals:
  void tick();
};

// Ticks every 100 ms on the event loop.
class TimerTicker final : public BannerTicker {
 public:
  TimerTicker();
  void Start() override { timer_.start(); }
  void Stop() override { timer_.stop(); }
  bool IsRunning() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

using TickerFactory = std::function<std::unique_ptr<BannerTicker>()>;

class Scroll : public QWidget {
  Q_OBJECT

 public:
  // Loading centres the window, sets bannerText to 30 blanks and the message
  // and starts the ticker.
  Scroll(const QString& bannerMessage, std::unique_ptr<BannerTicker> ticker,
         QWidget* parent = nullptr);
  ~Scroll() override;

  QLineEdit* Scrollingmsg() const { return scrollingmsg_; }
  BannerTicker& Timer1() const { return *timer1_; }
  QString bannerText() const { return QString::fromLatin1(bannerText_); }

  // One tick: rotate bannerText and show it.
  void Timer1_Timer();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLineEdit* scrollingmsg_;
  std::unique_ptr<BannerTicker> timer1_;
  std::string bannerText_;
};

}  // namespace velna::ui
