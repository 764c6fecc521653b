// The About box: icon 128, the name and version, a legal notice and the
// maker. It exchanges nothing.
#pragma once

#include <QDialog>

namespace solve {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
  ~AboutDialog() override;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace solve
