// MatrixBox: the exact text beside its display form.
#include "workbench/window/main/matrix_box.h"

#include <QtGui/QTextDocument>

namespace velna::ui {

// Keeps a text exactly as given and shows a copy whose line ends are single breaks. setText
// returns early on an unchanged text; otherwise it stores the original and hands the editor the
// result of DisplayForm.
MatrixBox::MatrixBox(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(false);
  setTabChangesFocus(true);
  setFrameShape(QFrame::Box);
  document()->setUndoRedoEnabled(false);
}

void MatrixBox::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setPlainText(DisplayForm(text));
}

QString MatrixBox::DisplayForm(const QString& text) {
  QString shown(text.size(), Qt::Uninitialized);
  QChar* out = shown.data();
  const QChar* p = text.constData();
  const QChar* end = p + text.size();
  while (p != end) {
    if (*p != u'\r') {
      *out++ = *p++;
      continue;
    }
    // The longest line end is tried first, so CR CR LF gives one break and not two.
    if (end - p >= 3 && p[1] == u'\r' && p[2] == u'\n')
      p += 3;
    else if (end - p >= 2 && p[1] == u'\n')
      p += 2;
    else
      p += 1;
    *out++ = u'\n';
  }
  shown.truncate(static_cast<qsizetype>(out - shown.constData()));
  return shown;
}

}  // namespace velna::ui
