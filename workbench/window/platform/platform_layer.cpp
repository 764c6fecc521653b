// Menu bitmaps and window ownership over QAction icons and QWindow parents.
#include "workbench/window/platform/platform_layer.h"

#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QWidget>

namespace velna::ui {

// Null also comes back for an entry that has no submenu; GetMenuItem accepts that null.
QMenu* GetSubMenu(QMenuBar* bar, int barIndex) {
  if (!bar) return nullptr;
  const QList<QAction*> entries = bar->actions();
  if (barIndex < 0 || barIndex >= entries.size()) return nullptr;
  return entries[barIndex]->menu();
}

// Separators are actions too and count in the index: in Open, separator, Exit, the last is item 2.
QAction* GetMenuItem(QMenu* menu, int itemIndex) {
  if (!menu) return nullptr;
  const QList<QAction*> items = menu->actions();
  if (itemIndex < 0 || itemIndex >= items.size()) return nullptr;
  return items[itemIndex];
}

void SetMenuItemBitmaps(QAction* item, const QPixmap& unchecked, const QPixmap& checked) {
  if (!item) return;
  QIcon icon;
  icon.addPixmap(unchecked, QIcon::Normal, QIcon::Off);
  icon.addPixmap(checked, QIcon::Normal, QIcon::On);
  item->setIcon(icon);
  // Set per action, this overrides an application or platform default that hides icons in menus.
  item->setIconVisibleInMenu(true);
}

void SetMenuBitmapAt(QMenuBar* bar, int barIndex, int itemIndex, const QPixmap& picture) {
  // A null from either lookup passes through to SetMenuItemBitmaps, so a wrong index changes
  // nothing.
  SetMenuItemBitmaps(GetMenuItem(GetSubMenu(bar, barIndex), itemIndex), picture, picture);
}

void SetWindowOwner(QWidget* window, QWidget* owner) {
  if (!window || !owner) return;
  // winId() forces the native window into being; before that windowHandle() may be null.
  window->winId();  // both need a native window for the transient link
  owner->winId();
  QWindow* handle = window->windowHandle();
  if (!handle) return;
  handle->setTransientParent(owner->windowHandle());
  // X keeps the owner (WM_TRANSIENT_FOR) from the moment of mapping.
  if (window->isVisible() && owner->isVisible()) {
    // A window already mapped is mapped again so that the new owner takes effect.
    window->hide();
    window->show();
  }
}

namespace {

class FocusCue final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast relies on ShowFocusMarks, which installs this filter on widgets only.
    if (event->type() == QEvent::Show)
      static_cast<QWidget*>(watched)->setAttribute(Qt::WA_KeyboardFocusChange);
    return false;
  }
};

}  // namespace

void ShowFocusMarks(QWidget* window) {
  // The window is the filter's parent and deletes it.
  if (window) window->installEventFilter(new FocusCue(window));
}

}  // namespace velna::ui
