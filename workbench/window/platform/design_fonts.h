// The workbench's fonts. The design names Windows faces; where they are
// missing the metric-compatible Liberation faces keep texts within their
// boxes, and DejaVu is the last resort.
//
//   label->setFont(SansFont(12, /*bold=*/true));   // "MS Sans Serif" 12 bold
#pragma once

#include <QtGui/QFont>

namespace velna::ui {

inline QFont DesignFont(const QStringList& families, double points, bool bold) {
  QFont f;
  f.setFamilies(families);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

inline QFont SansFont(double points, bool bold = false) {
  return DesignFont({"MS Sans Serif", "Liberation Sans", "DejaVu Sans"}, points, bold);
}

inline QFont SerifFont(double points, bool bold = false) {
  return DesignFont({"Times New Roman", "Liberation Serif", "DejaVu Serif"}, points, bold);
}

// A fixed-pitch face for text laid out in columns.
inline QFont MonoFont(double points) {
  QFont f = DesignFont({"DejaVu Sans Mono", "Liberation Mono", "Courier New"}, points, false);
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  return f;
}

}  // namespace velna::ui
