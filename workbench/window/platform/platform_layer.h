// The few window-system facilities the workbench relies on, in Qt terms:
// menu entries addressed by bar index and item index (separators counted,
// hidden drop-downs included), a bitmap shown beside an entry in its checked
// and unchecked state, a window kept above its owner, and the focus mark.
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
// it. Either may be hidden. A window manager learns of the link when `window`
// is mapped and honours it only if `owner` is mapped by then, so when both
// are shown `window` is mapped again; call this once more after showing a
// hidden owner.
void SetWindowOwner(QWidget* window, QWidget* owner);

// Draws the style's focus mark in `window` from the moment it shows. Qt
// clears the keyboard cue whenever a window is shown and would mark the focus
// only after the first Tab, so nobody could see where typing goes.
void ShowFocusMarks(QWidget* window);

}  // namespace velna::ui
