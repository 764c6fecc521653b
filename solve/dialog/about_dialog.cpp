// Controls in template order, placed in dialog units; OK is the default
// button, so Enter and Esc both end the box.
#include "solve/dialog/about_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "solve/dialog/dialog_units.h"
#include "solve/dialog/solve_dialog.h"

namespace solve {
namespace {

QLabel* AddLabel(QWidget* parent, const QRect& rect, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setGeometry(rect);
  return label;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setFont(DialogFont());
  const DialogUnits du(font());
  setWindowTitle(QStringLiteral("About Solve"));
  setFixedSize(du.X(79), du.Y(114));

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(SolveIcon().pixmap(32, 32));
  icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  icon->setGeometry(du.Rect(30, 10, 20, 20));

  // The blanks centre the name over the version when the line wraps.
  AddLabel(this, du.Rect(7, 29, 65, 18),
           QStringLiteral("               Solve                           Version 1.0"));
  AddLabel(this, du.Rect(7, 48, 65, 22),
           QStringLiteral("Copyright (C) 2026, all rights reserved."));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  ok->setGeometry(du.Rect(14, 93, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  QLabel* maker = AddLabel(this, du.Rect(14, 71, 50, 17), QStringLiteral("The Solve team"));
  maker->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  maker->setAlignment(Qt::AlignCenter);
  maker->setWordWrap(false);
  NarrowToFit({maker});

  ok->setFocus(Qt::OtherFocusReason);
}

void AboutDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ShowFocusMark(this);
}

AboutDialog::~AboutDialog() = default;

}  // namespace solve
