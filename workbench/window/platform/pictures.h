// The workbench's pictures, shipped as Qt resources: the window icon, the
// logo, the splash art and the six menu bitmaps of the picture boxes
// Picture1 to Picture6.
#pragma once

#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace velna::ui {

inline QIcon WindowIcon() {
  return QIcon(QStringLiteral(":/velna/icon.png"));
}
inline QPixmap Picture1() {
  return QPixmap(QStringLiteral(":/velna/floppy.png"));
}  // Save
inline QPixmap Picture2() {
  return QPixmap(QStringLiteral(":/velna/cross.png"));
}  // Exit
inline QPixmap Picture3() {
  return QPixmap(QStringLiteral(":/velna/about.png"));
}  // About
inline QPixmap Picture4() {
  return QPixmap(QStringLiteral(":/velna/restore.png"));
}  // Restore
inline QPixmap Picture5() {
  return QPixmap(QStringLiteral(":/velna/folder.png"));
}  // Open
inline QPixmap Picture6() {
  return QPixmap(QStringLiteral(":/velna/book.png"));
}  // How to use

}  // namespace velna::ui
