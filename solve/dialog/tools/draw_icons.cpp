// Writes Solve's icon at the sizes of the desktop's icon theme, from the two
// pixel images of the program's own icon: 16 and 48 from the 16 x 16 one,
// the others from the 32 x 32 one, each pixel repeated a whole number of
// times so the picture stays crisp. The PNGs are committed; run this only
// to redraw them:
//   QT_QPA_PLATFORM=offscreen solve-draw-icons solve/desktop/icons
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdio>

#include "solve/dialog/solve_dialog.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const QIcon icon = solve::SolveIcon();
  const struct {
    int size, source;
  } sizes[] = {{16, 16}, {32, 32}, {48, 16}, {64, 32}, {128, 32}, {256, 32}};
  for (const auto& [size, source] : sizes) {
    const QImage image = icon.pixmap(QSize(source, source)).toImage();
    if (image.size() != QSize(source, source)) {
      std::fprintf(stderr, "the icon has no %d x %d image\n", source, source);
      return 1;
    }
    const QString name = QStringLiteral("solve-%1.png").arg(size);
    if (!image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
             .save(out.filePath(name))) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
      return 1;
    }
  }
  return 0;
}
