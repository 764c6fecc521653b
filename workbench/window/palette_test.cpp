// Readable text on every window under a light and a dark palette: each
// control's text colour against the background it is drawn on, where some
// backgrounds are the design's fixed colours and others follow the desktop.
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>

#include <cmath>
#include <optional>

#include "workbench/window/about/help_menu.h"
#include "workbench/window/main/splash.h"
#include "workbench/window/testing/desktop_fixture.h"

namespace velna::ui::test {

namespace {

// The colours of a dark desktop theme (Fusion's dark scheme).
QPalette DarkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(53, 53, 53));
  p.setColor(QPalette::WindowText, Qt::white);
  p.setColor(QPalette::Base, QColor(42, 42, 42));
  p.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
  p.setColor(QPalette::Text, Qt::white);
  p.setColor(QPalette::Button, QColor(53, 53, 53));
  p.setColor(QPalette::ButtonText, Qt::white);
  p.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
  p.setColor(QPalette::ToolTipText, Qt::white);
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::white);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
  return p;
}

// Relative luminance and contrast ratio as the accessibility guidelines
// define them; 4.5 is their least for text, 3 for inactive controls.
double Luminance(const QColor& c) {
  const auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Roles {
  QPalette::ColorRole background;
  QPalette::ColorRole text;
};

// The roles a control draws its text with; none for controls without text.
std::optional<Roles> TextRoles(const QWidget* w) {
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
    return Roles{QPalette::Base, QPalette::Text};
  if (qobject_cast<const QPushButton*>(w)) return Roles{QPalette::Button, QPalette::ButtonText};
  if (qobject_cast<const QRadioButton*>(w)) return Roles{QPalette::Window, QPalette::WindowText};
  if (auto* label = qobject_cast<const QLabel*>(w))
    if (!label->text().isEmpty()) return Roles{QPalette::Window, QPalette::WindowText};
  return std::nullopt;
}

void CheckWindow(QWidget* window) {
  QVERIFY(window != nullptr);
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    const std::optional<Roles> roles = TextRoles(w);
    if (!roles) continue;
    const QPalette& p = w->palette();
    const auto group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
    const double least = w->isEnabled() ? 4.5 : 3.0;
    const double ratio = Contrast(p.color(group, roles->background), p.color(group, roles->text));
    const QString where = window->objectName() + "/" + w->objectName() + " " +
                          w->metaObject()->className() + ": " + p.color(group, roles->text).name() +
                          " on " + p.color(group, roles->background).name();
    QVERIFY2(ratio >= least, qPrintable(where + QString(", contrast %1").arg(ratio)));
  }
}

}  // namespace

class PaletteTest : public QObject {
  Q_OBJECT

 private slots:
  void textIsReadable_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }

  void textIsReadable() {
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
    struct Restore {
      QPalette p;
      ~Restore() { QApplication::setPalette(p); }
    } restore{before};

    ExtrasBench w;
    w->OptB->click();  // the column box is disabled, the value box focused (yellow)
    QCOMPARE(QApplication::focusWidget(), w->txtValue);
    CheckWindow(w.window.get());
    w->mnuAbout->trigger();  // the splash picture and the banner
    CheckWindow(w->SplashWindow());
    w.LastTicker()->Fire(40);
    CheckWindow(w.extras->Menu().ScrollWindow());
    w->mnuHow->trigger();
    CheckWindow(w.extras->Menu().HelpWindow());
  }
};

}  // namespace velna::ui::test

QTEST_MAIN(velna::ui::test::PaletteTest)
#include "palette_test.moc"
