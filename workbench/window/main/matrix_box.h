// A read-only multi-line box for the texts of A, X and B. It keeps the exact
// text it was given (carriage returns included: the display files end the
// rows of A with CR CR LF) and shows each line end as one line break. It does
// not wrap, so a row of A stays on one line under its horizontal scroll bar; a
// box without that bar wraps at its width so no character is out of sight.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QPlainTextEdit>

namespace velna::ui {

class MatrixBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit MatrixBox(QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return text_; }

  // The shown form of `text`: CR CR LF, CR LF and a lone CR each become LF.
  static QString DisplayForm(const QString& text);

 private:
  QString text_;
};

}  // namespace velna::ui
