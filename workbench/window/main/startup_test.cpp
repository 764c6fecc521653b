// Start-up and layout: the start sequence with its progress and waits, the
// state of every control when the window first shows, the menus, the
// centring formula and the splash.
#include <QtGui/QAction>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>

#include "workbench/window/main/matrix_box.h"
#include "workbench/window/main/splash.h"
#include "workbench/window/platform/platform_layer.h"
#include "workbench/window/platform/twips.h"
#include "workbench/window/testing/window_fixture.h"

using namespace velna::ui;
using namespace velna::ui::test;

namespace {

// Notes, at every clock reading, what the start sequence has shown so far.
class ObservingClock final : public Clock {
 public:
  // One snapshot per clock reading, taken before the time moves on, so the test can tell what was
  // on screen during each wait and not just at the end.
  struct Seen {
    int progress;  // -1 when no splash
    bool mainVisible;
    bool splashEnabled;
    bool busyPointer;
  };
  // The waits follow these readings and not real time, so the number of snapshots is exact. main
  // is null until the test sets it, which counts as not visible.
  double Seconds() override {
    Splash* s = nullptr;
    // The start sequence makes the splash itself, without a parent, so it is looked up among the
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* splash = qobject_cast<Splash*>(w)) s = splash;
    seen.push_back({s ? s->Progress()->value() : -1, main && main->isVisible(), s && s->isEnabled(),
                    s && s->cursor().shape() == Qt::WaitCursor});
    // A quarter is exact in binary, so readings four steps apart differ by exactly one second and
    // rounding cannot add or drop a reading.
    return now += 0.25;
  }
  QWidget* main = nullptr;
  std::vector<Seen> seen;
  double now = 0;
};

}  // namespace

// QtTest runs each private slot as a test, and a slot whose name ends in _data first fills the
// table of rows for the slot it is named after. A failed QVERIFY or QCOMPARE leaves the slot at
// once, so later lines can rely on the checks before them.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void startSequencePacesSplashAndWindow() {
    ObservingClock clock;
    ScriptedDialogs dialogs;
    int yields = 0;
    // The window keeps pointers to the clock and the dialogs, so both are declared before it and
    // destroyed after it.
    Velna w({&clock, &dialogs, [&] { ++yields; }});
    // Set before Load, or mainVisible would read false in all the snapshots.
    clock.main = &w;
    w.Load();

    // Each one-second wait reads the clock five times at 0.25 s a reading and
    // yields after the second, third and fourth.
    QCOMPARE(clock.seen.size(), std::size_t(11 * 5));
    QCOMPARE(yields, 11 * 3);
    std::vector<int> progress;
    // Snapshots lie in order, five to a wait, so reading k of a wait is at wait * 5 + k: the
    // eleventh wait holds 50 to 54. The size check above keeps these indexes in range.
    for (std::size_t wait = 0; wait < 11; ++wait) {
      const auto& first = clock.seen[wait * 5];
      for (std::size_t k = 0; k < 5; ++k) {
        const auto& s = clock.seen[wait * 5 + k];
        // The bar moves only between waits, so the five readings of one wait agree.
        QCOMPARE(s.progress, first.progress);
        QCOMPARE(s.mainVisible, wait == 10);  // shown only for the eleventh wait
        QVERIFY(!s.splashEnabled);            // clicks on it do nothing
        // Reading 0 starts the wait and reading 1 is followed by its first pass, so the busy
        // pointer is required from reading 2 on.
        if (k > 1) QVERIFY(s.busyPointer);
      }
      progress.push_back(first.progress);
    }
    // Ten waits take the bar from 1 to 91 in steps of 10; the eleventh, with the main window up,
    // leaves it at 91.
    QCOMPARE(progress, (std::vector<int>{1, 11, 21, 31, 41, 51, 61, 71, 81, 91, 91}));
    QVERIFY(w.isVisible());
    QVERIFY(!w.SplashWindow());            // unloaded
    QVERIFY(!w.mnuOpen->icon().isNull());  // bitmaps set last
  }

  void startState() {
    Workbench w;
    QCOMPARE(w->windowTitle(), QString("Velna Elimination"));
    QCOMPARE(QApplication::focusWidget(), w->OptA);
    QVERIFY(w->OptA->isChecked());
    QVERIFY(!w->OptB->isChecked());
    QCOMPARE(w->txtNumOfRow->text(), QString("2"));
    QCOMPARE(w->txtNumOfCol->text(), QString("2"));
    // The position boxes hold a blank before the digit and the size boxes above do not; the
    // comparison is exact, so the blank counts.
    QCOMPARE(w->txtCurrentRow->text(), QString(" 1"));
    QCOMPARE(w->txtCurrentCol->text(), QString(" 1"));
    QCOMPARE(w->txtValue->text(), QString());
    // The bars run over negated positions: two rows or columns give -2 to -1, and -1 goes with
    // position 1. Stepping up lowers a scroll bar's value, here to -2, which goes with position 2.
    for (QScrollBar* bar : {w->VScrollRow, w->VScrollCol}) {
      QCOMPARE(bar->minimum(), -2);
      QCOMPARE(bar->maximum(), -1);
      QCOMPARE(bar->value(), -1);
      QCOMPARE(bar->singleStep(), 1);
      QCOMPARE(bar->pageStep(), 1);
    }
    QVERIFY(w->txtCurrentCol->isEnabled());
    QVERIFY(w->VScrollCol->isEnabled());
    for (MatrixBox* box : {w->txtAMatrix, w->txtXMatrix, w->txtBMatrix}) {
      QVERIFY(box->isReadOnly());
      QCOMPARE(box->text(), QString());
    }
    // A keeps its rows on one line under its horizontal bar; X and B, which
    // have no such bar, wrap at their width.
    QCOMPARE(w->txtAMatrix->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(w->txtXMatrix->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(w->txtBMatrix->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(w->txtAMatrix->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(w->txtBMatrix->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(w->cmdEnterValue->isDefault());
    QCOMPARE(w->Workspace().rows(), 2);
    QCOMPARE(w->Workspace().isDirty, std::int16_t(0));
    // White because the focus is on OptA; a field is yellow only while it is the window's focus
    // widget.
    QCOMPARE(w->txtValue->palette().color(QPalette::Base), QColor(Qt::white));
  }

  // Each row gives an object name, the caption and the tooltip. The texts are compared letter for
  // letter, so a change to a control's wording has to be made here as well.
  void controlCaptionsAndTips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    const QString position =
        "Change Entry Position By Clicking On Arror Beside Entry Text Box or Just Enter A Value "
        "in the Entry Box";
    QTest::newRow("Label9") << "Label9"
                            << "VELNA ELIMINATION METHOD"
                            << "";
    QTest::newRow("Label1") << "Label1"
                            << "Number of Rows"
                            << "";
    QTest::newRow("txtNumOfRow") << "txtNumOfRow"
                                 << "2"
                                 << "Change the number of rows (minimum 1 row)";
    QTest::newRow("Label2") << "Label2"
                            << "Number of Columns"
                            << "";
    QTest::newRow("txtNumOfCol") << "txtNumOfCol"
                                 << "2"
                                 << "Change The Number of Columns (minimum 1 column)";
    QTest::newRow("OptA") << "OptA"
                          << "A Matix"
                          << "Select Matrix A";
    QTest::newRow("OptB") << "OptB"
                          << "B Matrix"
                          << "Select Matrix B";
    QTest::newRow("Label3") << "Label3"
                            << "Row"
                            << "";
    QTest::newRow("txtCurrentRow") << "txtCurrentRow"
                                   << " 1" << position;
    QTest::newRow("Label4") << "Label4"
                            << "Column"
                            << "";
    QTest::newRow("txtCurrentCol") << "txtCurrentCol"
                                   << " 1" << position;
    QTest::newRow("Label6") << "Label6"
                            << "Value"
                            << "";
    QTest::newRow("txtValue") << "txtValue"
                              << ""
                              << "Enter A Value then Press Ok or Press Enter. Row and Columns "
                                 "will automatically be increased";
    // A button's text() includes the ampersand that marks its shortcut letter, so the expected
    // caption keeps it.
    QTest::newRow("cmdEnterValue") << "cmdEnterValue"
                                   << "&Ok"
                                   << "Click This if you are satisfied with the input values.";
    // The index in brackets is part of the object name that findChild looks for.
    QTest::newRow("Label5(0)") << "Label5(0)"
                               << "Matrix A"
                               << "";
    QTest::newRow("Label5(1)") << "Label5(1)"
                               << "Matrix X"
                               << "";
    QTest::newRow("Label5(2)") << "Label5(2)"
                               << "Matrix B"
                               << "";
    QTest::newRow("Label7(0)") << "Label7(0)"
                               << "X"
                               << "";
    QTest::newRow("Label7(1)") << "Label7(1)"
                               << "="
                               << "";
    QTest::newRow("txtAMatrix") << "txtAMatrix"
                                << ""
                                << "This is Matrix A";
    QTest::newRow("txtXMatrix") << "txtXMatrix"
                                << ""
                                << "This is Matix X - the unknowns that you want to obtain.";
    QTest::newRow("txtBMatrix") << "txtBMatrix"
                                << ""
                                << "This is MAtrix B";
    QTest::newRow("cmdEvaluate") << "cmdEvaluate"
                                 << "&Solve"
                                 << "Click this to solve the equation(s).";
  }

  void controlCaptionsAndTips() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    Workbench w;
    QWidget* control = w->findChild<QWidget*>(name);
    QVERIFY(control);
    QString text;
    // None of the four types derives from another, so at most one cast succeeds; QAbstractButton
    // takes in both push and radio buttons. A control of another type would leave the text empty
    // and match only an empty caption.
    if (auto* l = qobject_cast<QLabel*>(control)) text = l->text();
    if (auto* e = qobject_cast<QLineEdit*>(control)) text = e->text();
    if (auto* b = qobject_cast<QAbstractButton*>(control)) text = b->text();
    if (auto* m = qobject_cast<MatrixBox*>(control)) text = m->text();
    QCOMPARE(text, caption);
    QCOMPARE(control->toolTip(), tip);
  }

  // The QRect merely carries x, y, width and height in twips. At 15 twips to the pixel,
  // txtNumOfRow lands at 136, 62 and measures 49 by 20 pixels.
  void controlsSitAtTheirTwipPositions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("txtNumOfRow") << "txtNumOfRow" << QRect(2040, 930, 735, 300);
    QTest::newRow("VScrollRow") << "VScrollRow" << QRect(1950, 1950, 255, 300);
    QTest::newRow("txtValue") << "txtValue" << QRect(2100, 2400, 1245, 300);
    QTest::newRow("cmdEnterValue") << "cmdEnterValue" << QRect(3705, 2370, 750, 345);
    QTest::newRow("txtAMatrix") << "txtAMatrix" << QRect(75, 3690, 2055, 1695);
    QTest::newRow("cmdEvaluate") << "cmdEvaluate" << QRect(5745, 4305, 825, 405);
  }

  void controlsSitAtTheirTwipPositions() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    Workbench w;
    QWidget* control = w->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    // The frame grows; the controls stay where they are.
    w->resize(w->width() + 200, w->height() + 150);
    QCOMPARE(control->geometry(), TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  }

  // An inch is 1440 twips, so the scale is 1440 / dpi: 1440 / 96 = 15, 1440 / 120 = 12 and 1440 /
  // 144 = 10.
  void twipsFollowTheLogicalDpi_data() {
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("twipsPerPixel");
    QTest::newRow("96") << 96.0 << 15.0;
    QTest::newRow("120") << 120.0 << 12.0;
    QTest::newRow("144") << 144.0 << 10.0;
  }

  void twipsFollowTheLogicalDpi() {
    QFETCH(double, dpi);
    QFETCH(double, twipsPerPixel);
    QCOMPARE(TwipsPerPixel(dpi), twipsPerPixel);
  }

  void focusOrderFollowsTheDesign() {
    Workbench w;
    // The focus chain is a ring. OptA stands at both ends of the list so that the step from the
    // last control back to the first is checked too.
    const QStringList expected = {"OptA",       "OptB",          "txtCurrentRow", "txtCurrentCol",
                                  "txtValue",   "cmdEvaluate",   "txtNumOfRow",   "txtNumOfCol",
                                  "txtAMatrix", "txtBMatrix",    "VScrollRow",    "txtXMatrix",
                                  "VScrollCol", "cmdEnterValue", "OptA"};
    QStringList seen;
    QWidget* at = w->OptA;
    for (int i = 0; i < expected.size(); ++i) {
      seen << at->objectName();
      // Moves on at least once, then past widgets that take no focus, have no name or are not in
      // the list. A new control is therefore not checked until its name is added above.
      do at = at->nextInFocusChain();
      while (at->focusPolicy() == Qt::NoFocus || at->objectName().isEmpty() ||
             !expected.contains(at->objectName()));
    }
    QCOMPARE(seen, expected);
  }

  void menus() {
    Workbench w;
    QMenuBar* bar = w->menuBar();
    QStringList visible;
    for (QAction* a : bar->actions())
      if (a->isVisible()) visible << a->text();
    QCOMPARE(visible, (QStringList{"&File", "&Help"}));  // mnuHidden stays off the bar
    // Submenus are counted whether or not they are visible, so the hidden menu still answers to
    // index 2, after File and Help.
    QCOMPARE(GetSubMenu(bar, 2), w->mnuHidden);
    struct Entry {
      QAction* action;
      const char* caption;
      QKeySequence key;
      bool enabled;
      bool bitmap;
    };
    // Save is off in both menus because nothing has been solved yet. An empty QKeySequence means
    // that the action must have no shortcut.
    const Entry entries[] = {
        {w->mnuOpen, "&Open", QKeySequence("Ctrl+O"), true, true},
        {w->mnuSave, "&Save", QKeySequence("Ctrl+S"), false, true},
        {w->mnuExit, "E&xit", QKeySequence(), true, true},
        {w->mnuHow, "How To Use &Velna", QKeySequence("F1"), true, true},
        {w->mnuAbout, "&About", QKeySequence(), true, true},
        {w->mnuRestore, "&Restore", QKeySequence(), true, false},
        {w->mnuSave2, "&Save", QKeySequence(), false, false},
        {w->mnuAbout2, "&About", QKeySequence(), true, false},
        {w->mnuExit2, "E&xit", QKeySequence(), true, false},
    };
    for (const Entry& e : entries) {
      QCOMPARE(e.action->text(), QString(e.caption));
      QCOMPARE(e.action->shortcut(), e.key);
      QCOMPARE(e.action->isEnabled(), e.enabled);
      QCOMPARE(!e.action->icon().isNull(), e.bitmap);  // the hidden menu's come when minimized
    }
    // Item indexes count separators: the hidden menu's entries sit at 0, 2, 4, 6.
    QCOMPARE(GetMenuItem(w->mnuHidden, 0), w->mnuRestore);
    QVERIFY(GetMenuItem(w->mnuHidden, 1)->isSeparator());
    QCOMPARE(GetMenuItem(w->mnuHidden, 2), w->mnuSave2);
    QCOMPARE(GetMenuItem(w->mnuHidden, 4), w->mnuAbout2);
    QCOMPARE(GetMenuItem(w->mnuHidden, 6), w->mnuExit2);
    // The seven items take indexes 0 to 6, so 7 is past the end and gives null; in the same way
    // the bar's three menus end at index 2.
    QVERIFY(!GetMenuItem(w->mnuHidden, 7));
    QVERIFY(!GetSubMenu(bar, 3));
  }

  void menuBitmapsShowTheirPicture() {
    // The middle pixel of an 11 by 9 picture is 5, 4, the one compared below.
    QPixmap picture(11, 9);
    picture.fill(Qt::red);
    QMenuBar bar;
    QMenu* file = bar.addMenu("&File");
    file->addAction("&Open");
    SetMenuBitmapAt(&bar, 0, 0, picture);
    const QIcon icon = file->actions()[0]->icon();
    // An icon can hold a different picture for a checked action, so both states are asked for.
    for (QIcon::State state : {QIcon::Off, QIcon::On})
      QCOMPARE(icon.pixmap(QSize(11, 9), QIcon::Normal, state).toImage().pixel(5, 4),
               QColor(Qt::red).rgb());
    SetMenuBitmapAt(&bar, 0, 5, picture);  // no such entry: nothing happens
    SetMenuBitmapAt(&bar, 4, 0, picture);
  }

  // Sizes and results are in twips. Together the rows pin two steps and their order: the
  // difference between screen and window becomes a whole number, a tie going to the even one, and
  // is then halved towards zero.
  void centring_data() {
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<QPoint>("topLeft");
    // At 15 twips a pixel the screen is 12000 by 9000, and (12000 - 6630) / 2 = 2685, (9000 -
    // 5700) / 2 = 1650.
    QTest::newRow("800x600 screen")
        << QSizeF(12000, 9000) << QSizeF(6630, 5700) << QPoint(2685, 1650);
    // 1005 / 2 = 502.5 and 7 / 2 = 3.5 both drop their half; rounding the second to even would
    // give 4.
    QTest::newRow("odd difference truncates") << QSizeF(1005, 7) << QSizeF(0, 0) << QPoint(502, 3);
    // 4.5 and 6.5 become 4 and 6, whose halves are 2 and 3.
    QTest::newRow("half rounds to even, down") << QSizeF(4.5, 6.5) << QSizeF(0, 0) << QPoint(2, 3);
    // 5.5 and 7.5 become 6 and 8, then 3 and 4. Halving first would give 2.75 and 3.75, which
    // truncate to 2 and 3.
    QTest::newRow("half rounds to even, up") << QSizeF(5.5, 7.5) << QSizeF(0, 0) << QPoint(3, 4);
    // The differences are -5 and -7. Halved towards zero they give -2 and -3; rounding down would
    // give -3 and -4.
    QTest::newRow("window larger than screen")
        << QSizeF(100, 100) << QSizeF(105, 107) << QPoint(-2, -3);
  }

  void centring() {
    QFETCH(QSizeF, screen);
    QFETCH(QSizeF, window);
    QFETCH(QPoint, topLeft);
    QCOMPARE(CentredTopLeftTwips(screen.width(), screen.height(), window.width(), window.height()),
             topLeft);
  }

  void windowsAreCentredOnTheScreen() {
    Workbench w;
    const QRect screen = w->screen()->geometry();
    // The window's size is the design's outer size; the frame the window
    // system adds is not known until the window first shows.
    QCOMPARE(w->size(), QSize(TwipsToPixels(6630), TwipsToPixels(5700)));
    // The position is worked out in twips and turned into pixels as the last step; centring in
    // pixels could round differently.
    const QPoint expected = CentredTopLeftTwips(PixelsToTwips(screen.width()),
                                                PixelsToTwips(screen.height()), 6630, 5700);
    QCOMPARE(w->frameGeometry().topLeft(),
             QPoint(TwipsToPixels(expected.x()), TwipsToPixels(expected.y())));
    // The constructor centres the splash, so its position can be checked without showing it.
    Splash splash;
    QCOMPARE(splash.size(), QSize(TwipsToPixels(6090), TwipsToPixels(5640)));
    const QPoint s = CentredTopLeftTwips(PixelsToTwips(screen.width()),
                                         PixelsToTwips(screen.height()), 6090, 5640);
    QCOMPARE(splash.pos(), QPoint(TwipsToPixels(s.x()), TwipsToPixels(s.y())));
  }

  void focusMarkShowsAtStart() {
    Workbench w;
    QCOMPARE(QApplication::focusWidget(), w->OptA);
    // This picture, with the focus mark in it, is the reference for both comparisons below.
    const QImage focused = w->OptA->grab().toImage();
    // setFocus moves the focus without checking OptB, so OptA stays selected and its picture can
    // differ only through the focus.
    w->OptB->setFocus(Qt::OtherFocusReason);
    QVERIFY(!w->OptA->hasFocus());
    // The style draws its focus mark only where the keyboard focus is shown.
    QVERIFY(w->OptA->grab().toImage() != focused);

    // Hidden and shown again (the tray's way back), the mark is still drawn.
    w->OptA->setFocus(Qt::OtherFocusReason);
    w->hide();
    w->show();
    // A window shown again need not be the active one, and hasFocus is true only in the active
    // window, so the test activates it and waits.
    QApplication::setActiveWindow(w.window.get());
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QVERIFY(w->OptA->hasFocus());
    QCOMPARE(w->OptA->grab().toImage(), focused);
  }

  void splashIsMappedAgainOnceItsOwnerShows() {
    // A window manager links a window to its owner when the window is mapped,
    // and only to an owner that is mapped already.
    struct ShowOrder : QObject {
      std::vector<QString> shown;
      // Installed on the application, the filter sees the events of all its widgets. Returning
      // false lets each event go on to its receiver, so the recording changes nothing.
      bool eventFilter(QObject* o, QEvent* e) override {
        // Child controls get Show events too; isWindow keeps them out of the list, and windows
        // without an object name are skipped.
        if (e->type() == QEvent::Show && o->isWidgetType() &&
            static_cast<QWidget*>(o)->isWindow() && !o->objectName().isEmpty())
          shown.push_back(o->objectName());
        return false;
      }
    } order;
    qApp->installEventFilter(&order);
    StepClock clock;
    ScriptedDialogs dialogs;
    QWindow* ownerSeen = nullptr;
    bool splashVisibleInLastWait = false;
    // The callback refers to w inside its own initialiser, which works because the constructor
    // just stores it and Load is what runs it. Both windows exist and the main one is visible only
    // in the last wait, so that is the wait recorded.
    Velna w({&clock, &dialogs, [&] {
               if (w.isVisible() && w.SplashWindow()) {
                 ownerSeen = w.SplashWindow()->windowHandle()->transientParent();
                 splashVisibleInLastWait = w.SplashWindow()->isVisible();
               }
             }});
    w.Load();
    qApp->removeEventFilter(&order);
    // The splash first shows alone, then the main window appears, then the splash is shown a
    // second time so that the link to its owner takes hold.
    QCOMPARE(order.shown, (std::vector<QString>{"Splash", "Velna", "Splash"}));
    QVERIFY(splashVisibleInLastWait);
    QCOMPARE(ownerSeen, w.windowHandle());
  }

  void splashIsKeptAboveItsOwner() {
    QWidget owner;
    Splash splash;
    // Neither widget is shown here. A widget has no windowHandle until its native window exists,
    // so the handle is checked before it is followed.
    SetWindowOwner(&splash, &owner);
    QVERIFY(splash.windowHandle());
    QCOMPARE(splash.windowHandle()->transientParent(), owner.windowHandle());
  }

  void enabledSplashHidesOnClick() {
    Splash splash;
    splash.show();
    // The clicks need a window that is really on screen, so the test waits for it.
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // Qt delivers no mouse events to a disabled widget, so mouseReleaseEvent does not run and the
    // splash stays up, as during start-up.
    splash.setEnabled(false);
    QTest::mouseClick(&splash, Qt::LeftButton);
    QVERIFY(splash.isVisible());
    splash.setEnabled(true);
    QTest::mouseClick(&splash, Qt::LeftButton);
    QVERIFY(!splash.isVisible());
  }

  void waitPollsTheClockAndYields() {
    // Steps of 0.3 never land on one second, so the wait has to end at the first reading beyond
    // it: 1.5 - 0.3 = 1.2.
    StepClock clock(0.3);
    int yields = 0;
    QWidget splash;
    WaitSeconds(1, clock, &splash, [&] { ++yields; });
    // Readings at 0.3 (start), 0.6, 0.9, 1.2, 1.5: three passes below one second.
    QCOMPARE(clock.readings, 5);
    QCOMPARE(yields, 3);
    // The busy pointer is still set after the wait has returned.
    QCOMPARE(splash.cursor().shape(), Qt::WaitCursor);
  }
};

// Supplies main with an application object. The class is declared in a .cpp file, so its moc
// output has to be included after it.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
