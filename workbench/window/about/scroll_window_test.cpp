// About: the Splash picture without its progress bar and the banner window,
// whose text turns by one character per tick and survives a second About.
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>

#include "workbench/window/about/banner_settings.h"
#include "workbench/window/about/help_menu.h"
#include "workbench/window/main/splash.h"
#include "workbench/window/platform/twips.h"
#include "workbench/window/testing/desktop_fixture.h"

namespace velna::ui::test {

namespace {

// The banner's text after `ticks` turns, from the message alone.
QString Rotated(const QString& message, int ticks) {
  const QString start = QString(30, ' ') + message;
  const int k = ticks % start.size();
  return start.mid(k) + start.left(k);
}

// The part of its text the box shows: from the caret position at the left
// edge of its text area to the one at the right edge, as the box itself maps
// points to positions (after painting, which settles its scroll offset).
QString VisibleText(QLineEdit* box) {
  box->grab();
  const QRect area = box->contentsRect();
  const int y = area.center().y();
  const int first = box->cursorPositionAt(QPoint(area.left(), y));
  const int last = box->cursorPositionAt(QPoint(area.right(), y));
  return box->text().mid(first, last - first);
}

int ScrollWindows() {
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<Scroll*>(w) != nullptr) ++count;
  return count;
}

}  // namespace

class ScrollWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void aboutShowsSplashAndBanner();
  void bannerAfterTicks_data();
  void bannerAfterTicks();
  void bannerIsShownFromItsFirstCharacter_data();
  void bannerIsShownFromItsFirstCharacter();
  void aboutTwiceKeepsOneBannerGoingOn();
  void closedBannerStopsAndStartsAfresh();
};

void ScrollWindowTest::aboutShowsSplashAndBanner() {
  ExtrasBench w;
  w->mnuAbout->trigger();

  Splash* splash = w->SplashWindow();
  QVERIFY(splash != nullptr);
  QVERIFY(splash->isVisible());
  QVERIFY(splash->isEnabled());
  QVERIFY(!splash->Progress()->isVisible());
  Scroll* scroll = w.extras->Menu().ScrollWindow();
  QVERIFY(scroll != nullptr && scroll->isVisible());
  QCOMPARE(scroll->windowTitle(), QString("Tarnwick Partners"));
  QVERIFY(scroll->windowFlags().testFlag(Qt::Tool));
  QVERIFY(!scroll->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QCOMPARE(scroll->size(), QSize(TwipsToPixels(3375), TwipsToPixels(525)));

  // The picture goes away when clicked.
  QTest::mouseClick(splash, Qt::LeftButton);
  QVERIFY(!splash->isVisible());
}

void ScrollWindowTest::bannerAfterTicks_data() {
  QTest::addColumn<int>("ticks");
  QTest::newRow("none") << 0;
  QTest::newRow("one") << 1;
  QTest::newRow("half way") << 160;
  QTest::newRow("full turn") << 320;
  QTest::newRow("one past a turn") << 321;
}

void ScrollWindowTest::bannerAfterTicks() {
  QFETCH(int, ticks);
  ExtrasBench w;
  w->mnuAbout->trigger();
  Scroll* scroll = w.extras->Menu().ScrollWindow();
  w.LastTicker()->Fire(ticks);

  const QString message = BannerMessageOf(ReadAuthorDetails(*w.settings));
  QCOMPARE(message.size(), 290);
  QVERIFY(message.contains("site.example/velna") && message.contains("mail@site.example"));
  // Empty until the first tick; then the turned text, 320 characters long.
  const QString shown = scroll->Scrollingmsg()->text();
  QCOMPARE(shown, ticks == 0 ? QString() : Rotated(message, ticks));
  QCOMPARE(scroll->bannerText(), Rotated(message, ticks));
  if (ticks == 1) QCOMPARE(shown, QString(29, ' ') + message + ' ');
  if (ticks == 320) QCOMPARE(shown, QString(30, ' ') + message);
}

void ScrollWindowTest::bannerIsShownFromItsFirstCharacter_data() {
  QTest::addColumn<int>("ticks");
  QTest::addColumn<bool>("secondAbout");  // after closing the first banner
  QTest::newRow("tick 1") << 1 << false;
  QTest::newRow("tick 2") << 2 << false;
  QTest::newRow("tick 30") << 30 << false;
  QTest::newRow("second About, tick 1") << 1 << true;
  QTest::newRow("second About, tick 30") << 30 << true;
}

void ScrollWindowTest::bannerIsShownFromItsFirstCharacter() {
  QFETCH(int, ticks);
  QFETCH(bool, secondAbout);
  ExtrasBench w;
  w->mnuAbout->trigger();
  if (secondAbout) {
    w.LastTicker()->Fire(45);
    VisibleText(w.extras->Menu().ScrollWindow()->Scrollingmsg());  // painted mid-way
    QVERIFY(w.extras->Menu().ScrollWindow()->close());
    w->mnuAbout->trigger();
  }
  w.LastTicker()->Fire(ticks);

  const QString message = BannerMessageOf(ReadAuthorDetails(*w.settings));
  const QString visible = VisibleText(w.extras->Menu().ScrollWindow()->Scrollingmsg());
  // The message comes in from the right: blanks first, then its beginning.
  QVERIFY2(visible.size() > 20, qPrintable(visible));
  QCOMPARE(visible, Rotated(message, ticks).left(visible.size()));
  if (ticks == 30) QVERIFY(visible.startsWith(message.left(10)));
}

void ScrollWindowTest::aboutTwiceKeepsOneBannerGoingOn() {
  ExtrasBench w;
  w->mnuAbout->trigger();
  Scroll* first = w.extras->Menu().ScrollWindow();
  w.LastTicker()->Fire(5);
  const QString afterFive = first->Scrollingmsg()->text();

  w->mnuAbout->trigger();
  QCOMPARE(w.extras->Menu().ScrollWindow(), first);
  QCOMPARE(ScrollWindows(), 1);
  QCOMPARE(w.tickers.size(), std::size_t{1});
  QCOMPARE(first->Scrollingmsg()->text(), afterFive);
  w.LastTicker()->Fire(1);
  QCOMPARE(first->Scrollingmsg()->text(), afterFive.mid(1) + afterFive.left(1));
}

void ScrollWindowTest::closedBannerStopsAndStartsAfresh() {
  ExtrasBench w;
  w->mnuAbout->trigger();
  ManualTicker* ticker = w.LastTicker();
  w.LastTicker()->Fire(7);
  QVERIFY(w.extras->Menu().ScrollWindow()->close());
  QVERIFY(!ticker->IsRunning());
  QTRY_VERIFY(w.extras->Menu().ScrollWindow() == nullptr);  // unloaded

  w->mnuAbout2->trigger();  // the pop-up's About does the same
  Scroll* again = w.extras->Menu().ScrollWindow();
  QVERIFY(again != nullptr && again->isVisible());
  QCOMPARE(w.tickers.size(), std::size_t{2});
  QVERIFY(w.LastTicker()->IsRunning());
  QCOMPARE(again->bannerText(), QString(30, ' ') + BannerMessageOf(ReadAuthorDetails(*w.settings)));
}

}  // namespace velna::ui::test

QTEST_MAIN(velna::ui::test::ScrollWindowTest)
#include "scroll_window_test.moc"
