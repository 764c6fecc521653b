// The few window-system facilities the workbench relies on, in Qt terms:
// menu entries addressed by bar index and item index (separators counted,
// hidden drop-downs included), a bitmap shown beside an entry in its checked
// and unchecked state, and a window kept above its owner.
#pragma once

#include <QtGui/QPixmap>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace velna::ui {

// The drop-down at `barIndex` of the bar, counting drop-downs that are kept
// off the bar; null when there is none.
QMenu* GetSubMenu(QMenuBar* bar, int barIndex);

// The entry at `itemIndex` of the drop-down, separators counted; null when
// there is none.
QAction* GetMenuItem(QMenu* menu, int itemIndex);

// Shows `unchecked` beside the entry when it is not checked and `checked`
// when it is. A null entry changes nothing.
void SetMenuItemBitmaps(QAction* item, const QPixmap& unchecked, const QPixmap& checked);

// The bar/item form of the above, as the start sequence and the hidden menu
// use it: one picture for both states.
void SetMenuBitmapAt(QMenuBar* bar, int barIndex, int itemIndex, const QPixmap& picture);

// Makes `owner` the owner of the top-level `window`: the window stays above
// it. Either may be hidden.
void SetWindowOwner(QWidget* window, QWidget* owner);

}  // namespace velna::ui
