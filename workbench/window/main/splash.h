// The Splash window: borderless title art with the start-up progress bar.
// Loading it (constructing) centres it on the screen; a click hides it, which
// happens only while it is enabled (during start-up it is disabled).
#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QProgressBar;

namespace velna::ui {

class Splash : public QWidget {
  Q_OBJECT

 public:
  explicit Splash(QWidget* parent = nullptr);

  QProgressBar* Progress() const { return progress_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QProgressBar* progress_;
  QPixmap art_;
};

}  // namespace velna::ui
