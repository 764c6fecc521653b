// Velna: construction, menus, the splash, the window's own events and the
// filter that gives the controls their focus, key and Enter behaviour.
#include "workbench/window/main/velna.h"

#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>

#include "workbench/window/main/matrix_box.h"
#include "workbench/window/main/splash.h"
#include "workbench/window/platform/display_folder.h"
#include "workbench/window/platform/fixed_colours.h"
#include "workbench/window/platform/pictures.h"
#include "workbench/window/platform/platform_layer.h"
#include "workbench/window/platform/resources.h"
#include "workbench/window/platform/twips.h"
#include "workbench/window/platform/user_dialogs.h"
#include "workbench/window/platform/wait.h"

namespace velna::ui {

// Builds the main window and ties the user's actions to its handlers. The constructor settles the
// services first, then creates controls and menus, and only afterwards connects signals and
// installs the event filter, since both need the widgets to exist. The filter sees keys and focus
// changes ahead of the controls: it sends Enter to the default button, steers the option buttons
// and keeps the field colours in step. The menu entries that depend on a solution are switched
// together through SetSaveEnabled.
Velna::Velna(VelnaServices services, QWidget* parent) : QMainWindow(parent) {
  InitResources();
  // A service the caller leaves out is created and owned here; one passed in stays the caller's
  // and must outlive the window.
  if (!services.clock) ownClock_ = std::make_unique<SteadyClock>();
  if (!services.dialogs) ownDialogs_ = std::make_unique<QtUserDialogs>();
  if (!services.folders) ownFolders_ = std::make_unique<SystemFolders>();
  clock_ = services.clock ? services.clock : ownClock_.get();
  dialogs_ = services.dialogs ? services.dialogs : ownDialogs_.get();
  folders_ = services.folders ? services.folders : ownFolders_.get();
  yield_ = services.yield ? std::move(services.yield) : std::function<void()>(YieldToEventLoop);

  setObjectName("Velna");
  setWindowTitle("Velna Elimination");
  setWindowIcon(WindowIcon());
  setCentralWidget(BuildControls(this, *this));
  BuildMenus();
  resize(TwipsToPixels(6630), TwipsToPixels(5700));
  // Texts that BuildControls puts into the fields call no handler, because the signals are
  // connected only now.
  ConnectHandlers();
  // Covers the focusable controls that exist at this point; one added later needs the filter
  // installed separately.
  for (QWidget* w : centralWidget()->findChildren<QWidget*>())
    if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
  ShowFocusMarks(this);
  OptA->setFocus();
}

Velna::~Velna() {
  // The splash has no parent, so Qt would not delete it along with this window.
  UnloadSplash();
}

void Velna::BuildMenus() {
  QMenuBar* bar = menuBar();
  const auto entry = [](QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
  };
  const auto separator = [](QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(name);
    return a;
  };
  mnuFile = bar->addMenu("&File");
  mnuFile->setObjectName("mnuFile");
  mnuOpen = entry(mnuFile, "mnuOpen", "&Open");
  mnuOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuImport = entry(mnuFile, "mnuImport", "&Import");
  mnuSave = entry(mnuFile, "mnuSave", "&Save");
  mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuExport = entry(mnuFile, "mnuExport", "&Export");
  mnuSepBlock = separator(mnuFile, "mnuSepBlock");
  mnuPasteBlock = entry(mnuFile, "mnuPasteBlock", "&Paste Block");
  mnuPasteBlock->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
  mnuCopyA = entry(mnuFile, "mnuCopyA", "Copy &A");
  mnuCopyB = entry(mnuFile, "mnuCopyB", "Copy &B");
  mnuCopyX = entry(mnuFile, "mnuCopyX", "Cop&y X");  // x belongs to Exit
  mnuSteps = entry(mnuFile, "mnuSteps", "Show &Steps");
  mnuSteps->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  mnuSepExit = separator(mnuFile, "mnuSepExit");
  mnuExit = entry(mnuFile, "mnuExit", "E&xit");
  mnuHelp = bar->addMenu("&Help");
  mnuHelp->setObjectName("mnuHelp");
  mnuHow = entry(mnuHelp, "mnuHow", "How To Use &Velna");
  mnuHow->setShortcut(QKeySequence(Qt::Key_F1));
  mnuAbout = entry(mnuHelp, "mnuAbout", "&About");
  mnuHidden = bar->addMenu("Hidden");
  mnuHidden->setObjectName("mnuHidden");
  mnuHidden->menuAction()->setVisible(false);  // on the bar only while minimized
  mnuRestore = entry(mnuHidden, "mnuRestore", "&Restore");
  mnuSep1 = separator(mnuHidden, "mnuSep1");
  mnuSave2 = entry(mnuHidden, "mnuSave2", "&Save");
  mnuSep2 = separator(mnuHidden, "mnuSep2");
  mnuAbout2 = entry(mnuHidden, "mnuAbout2", "&About");
  mnuSep3 = separator(mnuHidden, "mnuSep3");
  mnuExit2 = entry(mnuHidden, "mnuExit2", "E&xit");
  // Nothing is solved yet. This must follow the creation of the actions, as it uses five of them.
  SetSaveEnabled(false);
}

void Velna::SetMenuBitmaps() {
  QMenuBar* bar = menuBar();
  // The File entries by their place in the menu, separators counted.
  const auto file = [this](QAction* entry) { return int(mnuFile->actions().indexOf(entry)); };
  SetMenuBitmapAt(bar, 0, file(mnuOpen), Picture5());
  SetMenuBitmapAt(bar, 0, file(mnuImport), Picture7());
  SetMenuBitmapAt(bar, 0, file(mnuSave), Picture1());
  SetMenuBitmapAt(bar, 0, file(mnuExport), Picture8());
  // Separators take a place: Open is 0, Export is 3 and the separator 4, so this entry is 5.
  SetMenuBitmapAt(bar, 0, file(mnuPasteBlock), Picture9());
  for (QAction* copy : {mnuCopyA, mnuCopyB, mnuCopyX})
    SetMenuBitmapAt(bar, 0, file(copy), Picture10());
  SetMenuBitmapAt(bar, 0, file(mnuSteps), Picture11());
  SetMenuBitmapAt(bar, 0, file(mnuExit), Picture2());
  // The Help places are fixed numbers, so reordering that menu means changing them here.
  SetMenuBitmapAt(bar, 1, 0, Picture6());  // mnuHow
  SetMenuBitmapAt(bar, 1, 1, Picture3());  // mnuAbout
}

// Turns the solution entries on or off together. SetSolutionCurrent can also be called alone,
// which changes Export and Copy X and leaves Save and Steps as they are.
void Velna::SetSaveEnabled(bool enabled) {
  mnuSave->setEnabled(enabled);
  mnuSave2->setEnabled(enabled);
  mnuSteps->setEnabled(enabled);  // the steps are offered exactly when Save is
  SetSolutionCurrent(enabled);
}

// Export and Copy X hand on X, so only while X solves the A and B shown.
void Velna::SetSolutionCurrent(bool current) {
  mnuExport->setEnabled(current);
  mnuCopyX->setEnabled(current);
}

void Velna::ConnectHandlers() {
  connect(cmdEnterValue, &QPushButton::clicked, this, &Velna::cmdEnterValue_Click);
  // clicked follows a user's click or a call to click(), but not setChecked, so code can select a
  // button without running the handler.
  connect(OptA, &QRadioButton::clicked, this, &Velna::OptA_Click);
  connect(OptB, &QRadioButton::clicked, this, &Velna::OptB_Click);
  // textChanged also fires when code sets a different text, so one handler's assignment can run
  // another handler.
  connect(txtCurrentRow, &QLineEdit::textChanged, this, &Velna::txtCurrentRow_Change);
  connect(txtCurrentCol, &QLineEdit::textChanged, this, &Velna::txtCurrentCol_Change);
  connect(VScrollRow, &QScrollBar::valueChanged, this, &Velna::VScrollRow_Change);
  connect(VScrollCol, &QScrollBar::valueChanged, this, &Velna::VScrollCol_Change);
  connect(txtValue, &QLineEdit::textChanged, this, &Velna::txtValue_Change);
  connect(txtNumOfRow, &QLineEdit::textChanged, this, &Velna::txtNumOfRow_Change);
  connect(txtNumOfCol, &QLineEdit::textChanged, this, &Velna::txtNumOfCol_Change);
  connect(cmdEvaluate, &QPushButton::clicked, this, &Velna::cmdEvaluate_Click);
  connect(mnuOpen, &QAction::triggered, this, &Velna::mnuOpen_Click);
  connect(mnuSave, &QAction::triggered, this, &Velna::mnuSave_Click);
  connect(mnuSave2, &QAction::triggered, this, &Velna::mnuSave_Click);
  connect(mnuImport, &QAction::triggered, this, &Velna::mnuImport_Click);
  connect(mnuExport, &QAction::triggered, this, &Velna::mnuExport_Click);
  connect(mnuPasteBlock, &QAction::triggered, this, &Velna::mnuPasteBlock_Click);
  connect(mnuCopyA, &QAction::triggered, this, &Velna::mnuCopyA_Click);
  connect(mnuCopyB, &QAction::triggered, this, &Velna::mnuCopyB_Click);
  connect(mnuCopyX, &QAction::triggered, this, &Velna::mnuCopyX_Click);
  // Exit goes through close(), so closeEvent runs and a listener can still refuse.
  connect(mnuExit, &QAction::triggered, this, &QWidget::close);
}

// Repeated calls return the same splash until it is unloaded.
Splash* Velna::LoadSplash() {
  if (!splash_) splash_ = new Splash();
  return splash_;
}

void Velna::UnloadSplash() {
  // Deleting null does nothing, so this may be called with no splash loaded.
  delete splash_.data();
}

void Velna::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  emit resized();
}

void Velna::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Minimizing need not change the size, so a state change emits resized as well; maximizing can
  // therefore emit it twice.
  if (event->type() == QEvent::WindowStateChange) emit resized();
}

void Velna::closeEvent(QCloseEvent* event) {
  event->accept();
  // The event is accepted beforehand, so a listener refuses the close by calling ignore() on it.
  // The pointer is valid only during this call, and closed_ is set only if nobody refused.
  emit closing(event);
  if (event->isAccepted()) closed_ = true;
}

void Velna::ShowError(const QString& text, const QString& title) {
  dialogs_->MessageBox(this, text, MB_OK | MB_ICONEXCLAMATION, title);
}

namespace {

bool IsEnter(const QKeyEvent* k) {
  return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

bool IsArrow(const QKeyEvent* k) {
  return k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_Left ||
         k->key() == Qt::Key_Right;
}

// Keys that type no character: they still scroll and select in a matrix box.
bool TypesCharacter(const QKeyEvent* k) {
  // Tab carries a text of its own, so it is ruled out first; otherwise the focus could not leave a
  // matrix box by keyboard.
  if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;
  // Ctrl with a letter counts as typing whether or not the key event carries a text.
  const bool ctrlLetter =
      (k->modifiers() & Qt::ControlModifier) && k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z;
  return ctrlLetter || !k->text().isEmpty();
}

void SetBackground(QWidget* w, const QColor& colour) {
  SetFixedColours(w, QPalette::Base, colour, QPalette::Text, Qt::black);
}

}  // namespace

// Yellow for the field that holds the window's focus, white for the others;
// a window that is merely inactive keeps its colours.
void Velna::RecolourFields() {
  for (QLineEdit* f : {txtNumOfRow, txtNumOfCol, txtCurrentRow, txtCurrentCol, txtValue}) {
    const QColor colour = f == focusWidget() ? QColor(255, 255, 0) : QColor(Qt::white);
    // A field that already has its colour is left alone, which spares a palette change on each
    // focus move.
    if (f->palette().color(QPalette::Base) != colour) SetBackground(f, colour);
  }
}

bool Velna::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  auto* field = qobject_cast<QLineEdit*>(watched);
  auto* box = qobject_cast<MatrixBox*>(watched);
  const bool dimension = field && (field == txtNumOfRow || field == txtNumOfCol);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      // A focused push button handles Enter itself, so Enter on Solve does not enter a value.
      if (IsEnter(k) && !qobject_cast<QPushButton*>(widget)) {
        cmdEnterValue->click();  // the default button
        return true;
      }
      if (IsArrow(k) && (widget == OptA || widget == OptB)) {
        // The two option buttons are one group: an arrow moves to the other
        // and selects it. Its Click then gives the value box the focus, so
        // the focus move must come first.
        QRadioButton* other = widget == OptA ? OptB : OptA;
        other->setFocus(Qt::TabFocusReason);
        // Clicking an already selected button would run its handler again for no change.
        if (!other->isChecked()) other->click();
        return true;
      }
      // The paste handler's result decides: true ends the event here, false would stop the filter
      // chain but let the field paste.
      if (field == txtValue && k->matches(QKeySequence::Paste)) return txtValue_Paste();
      if (dimension) return DimensionKeyPress(field, k->key());
      // True swallows keys that would type; the others reach the box, so it can still scroll.
      if (box) return TypesCharacter(k);
      break;
    }
    case QEvent::FocusIn: {
      // The colours follow the window's focus widget even when the focus was
      // set while a message box had the window inactive.
      if (field) RecolourFields();
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Returning to the window or closing a menu gives the focus back to a control the user never
      // left, so the got-focus handlers are skipped. The colours were already updated above.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
      if (dimension) DimensionGotFocus(field);
      if (box) MatrixBox_GotFocus(box);
      break;
    }
    case QEvent::FocusOut:
      if (field) RecolourFields();
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace velna::ui
