// The workbench's pictures, shipped as Qt resources: the window icon, the
// logo, the splash art and the menu bitmaps of the picture boxes Picture1 to
// Picture6, Picture7 to Picture10 for the entries that move whole matrices in
// and out, and Picture11 for Show Steps.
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
inline QPixmap Picture7() {
  return QPixmap(QStringLiteral(":/velna/import.png"));
}  // Import
inline QPixmap Picture8() {
  return QPixmap(QStringLiteral(":/velna/export.png"));
}  // Export
inline QPixmap Picture9() {
  return QPixmap(QStringLiteral(":/velna/paste_block.png"));
}  // Paste Block
inline QPixmap Picture10() {
  return QPixmap(QStringLiteral(":/velna/copy_block.png"));
}  // Copy A, B, X
inline QPixmap Picture11() {
  return QPixmap(QStringLiteral(":/velna/steps.png"));
}  // Show Steps

}  // namespace velna::ui
