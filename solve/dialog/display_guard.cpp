#include "solve/dialog/display_guard.h"

#include <QtCore/qlogging.h>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdio>
#include <cstdlib>

namespace solve {
namespace {

struct Held {
  QtMsgType type;
  QString file, function, category, text;
  int line;
};

QtMessageHandler previous = nullptr;
QList<Held>* held = nullptr;

// Qt warns about the display it could not reach before its fatal message;
// both are replaced by our one line, so everything is held until then.
void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
    std::fflush(stderr);
    std::_Exit(1);
  }
  held->append({type, QString::fromUtf8(context.file), QString::fromUtf8(context.function),
                QString::fromUtf8(context.category), text, context.line});
}

}  // namespace

DisplayGuard::DisplayGuard() {
  held = new QList<Held>;
  previous = qInstallMessageHandler(Handler);
}

DisplayGuard::~DisplayGuard() {
  Release();
}

void DisplayGuard::Release() {
  if (!held_) return;
  held_ = false;
  qInstallMessageHandler(previous);
  const QList<Held> messages = std::move(*held);
  delete held;
  held = nullptr;
  for (const Held& m : messages) {
    const QByteArray file = m.file.toUtf8(), function = m.function.toUtf8(),
                     category = m.category.toUtf8();
    const QMessageLogContext context(file.constData(), m.line, function.constData(),
                                     category.constData());
    qt_message_output(m.type, context, m.text);
  }
}

}  // namespace solve
