// Draws the workbench's pictures (window icon, logo, splash art and the menu
// bitmaps) with QPainter and writes them as PNGs into the folder given on the
// command line; with a second folder, also the icon at the sizes of the
// desktop's icon theme (velna-16.png ... velna-256.png). The PNGs are
// committed; run this only to redraw them.
#include <QtCore/QDir>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const QColor kBlue(0, 0, 255);
const QColor kNavy(0, 0, 128);
const QColor kGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);

QImage Draw(int w, int h, const std::function<void(QPainter&)>& paint) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  paint(p);
  return img;
}

// The program's emblem: a pair of matrix brackets around a diagonal of dots.
void Emblem(QPainter& p, QRectF r, const QColor& ink) {
  p.setRenderHint(QPainter::Antialiasing);
  const double w = r.width(), h = r.height();
  QPen pen(ink, std::max(1.5, w / 14));
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  const double t = w * 0.18;
  p.drawPolyline(QPolygonF{{r.left() + t, r.top()},
                           {r.left(), r.top()},
                           {r.left(), r.bottom()},
                           {r.left() + t, r.bottom()}});
  p.drawPolyline(QPolygonF{{r.right() - t, r.top()},
                           {r.right(), r.top()},
                           {r.right(), r.bottom()},
                           {r.right() - t, r.bottom()}});
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 0, 0));
  for (int i = 0; i < 3; ++i) {
    const double cx = r.left() + w * (0.3 + 0.2 * i), cy = r.top() + h * (0.25 + 0.25 * i);
    p.drawEllipse(QPointF(cx, cy), w / 12, w / 12);
  }
}

// Drawn on a 32-unit grid and scaled, so every size shows the same picture.
QImage Icon(int size = 32) {
  return Draw(size, size, [size](QPainter& p) {
    p.scale(size / 32.0, size / 32.0);
    QLinearGradient g(0, 0, 32, 32);
    g.setColorAt(0, QColor(255, 255, 230));
    g.setColorAt(1, QColor(200, 210, 255));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(g);
    p.setPen(QPen(kNavy, 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 5, 5);
    Emblem(p, QRectF(6, 5, 20, 22), kBlue);
  });
}

QImage Logo() {
  return Draw(108, 55, [](QPainter& p) {
    QLinearGradient g(0, 0, 0, 55);
    g.setColorAt(0, QColor(40, 60, 170));
    g.setColorAt(1, QColor(10, 20, 90));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 108, 55), 8, 8);
    Emblem(p, QRectF(8, 9, 30, 37), QColor(255, 230, 90));
    QFont f("Liberation Serif");
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(42, 4, 64, 30), Qt::AlignCenter, "TP");
    f.setPixelSize(9);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRectF(42, 32, 64, 18), Qt::AlignCenter, "Engineering");
  });
}

QImage SplashArt() {
  return Draw(405, 359, [](QPainter& p) {
    QLinearGradient g(0, 0, 0, 359);
    g.setColorAt(0, QColor(230, 236, 255));
    g.setColorAt(1, QColor(170, 185, 235));
    p.fillRect(0, 0, 405, 359, g);
    p.setRenderHint(QPainter::Antialiasing);
    // A faint grid of matrix cells behind the title.
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    for (int x = 0; x < 405; x += 27) p.drawLine(x, 0, x, 359);
    for (int y = 0; y < 359; y += 27) p.drawLine(0, y, 405, y);
    QFont title("Liberation Serif");
    title.setPixelSize(38);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 70));
    p.drawText(QRectF(3, 43, 405, 50), Qt::AlignCenter, "Velna");
    p.setPen(kBlue);
    p.drawText(QRectF(0, 40, 405, 50), Qt::AlignCenter, "Velna");
    title.setPixelSize(26);
    p.setFont(title);
    p.setPen(kNavy);
    p.drawText(QRectF(0, 88, 405, 36), Qt::AlignCenter, "Elimination Method");
    QFont body("Liberation Sans");
    body.setPixelSize(14);
    p.setFont(body);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 130, 405, 22), Qt::AlignCenter, "[A][X] = [B]  solved by elimination");
    body.setItalic(true);
    p.setFont(body);
    p.drawText(QRectF(0, 156, 405, 22), Qt::AlignCenter, "written by the Tarnwick Partners team");
    // Logo and address block.
    p.drawImage(QRectF(40, 205, 108, 55), Logo());
    body.setItalic(false);
    body.setPixelSize(12);
    p.setFont(body);
    p.setPen(kNavy);
    p.drawText(QRectF(165, 200, 220, 70), Qt::AlignLeft | Qt::AlignVCenter,
               "Tarnwick Partners\nEngineering Software\nWorkbench Series");
    p.setPen(QPen(kDarkGrey, 1));
    p.drawLine(40, 280, 365, 280);
  });
}

// Menu bitmaps: small pixel drawings, no antialiasing.
QImage Floppy() {  // 11 x 11
  return Draw(11, 11, [](QPainter& p) {
    p.fillRect(0, 0, 11, 11, kNavy);
    p.fillRect(2, 0, 7, 4, Qt::white);
    p.fillRect(6, 1, 2, 2, kNavy);
    p.fillRect(2, 6, 7, 5, kGrey);
    p.fillRect(3, 7, 5, 1, kDarkGrey);
    p.fillRect(3, 9, 5, 1, kDarkGrey);
  });
}

QImage Cross() {  // 15 x 13
  return Draw(15, 13, [](QPainter& p) {
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(3, 2, 11, 10);
    p.drawLine(11, 2, 3, 10);
  });
}

QImage FigureAndText() {  // 18 x 13
  return Draw(18, 13, [](QPainter& p) {
    p.fillRect(1, 1, 3, 3, QColor(255, 200, 150));  // head
    p.fillRect(0, 4, 5, 5, kBlue);                  // body
    p.fillRect(1, 9, 1, 4, Qt::black);
    p.fillRect(3, 9, 1, 4, Qt::black);
    for (int y = 1; y < 13; y += 3) p.fillRect(7, y, y % 2 ? 11 : 8, 1, Qt::black);
  });
}

QImage TwoWindows() {  // 15 x 13
  return Draw(15, 13, [](QPainter& p) {
    auto window = [&](int x, int y) {
      p.fillRect(x, y, 10, 8, Qt::white);
      p.setPen(Qt::black);
      p.drawRect(x, y, 9, 7);
      p.fillRect(x + 1, y + 1, 8, 2, kNavy);
    };
    window(0, 0);
    window(5, 5);
  });
}

QImage Folder() {  // 11 x 9
  return Draw(11, 9, [](QPainter& p) {
    p.fillRect(0, 1, 4, 1, QColor(128, 128, 0));
    p.fillRect(0, 2, 9, 7, QColor(128, 128, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 0));
    p.drawPolygon(QPolygon{{2, 4}, {11, 4}, {9, 9}, {0, 9}});
  });
}

QImage Book() {  // 16 x 16
  return Draw(16, 16, [](QPainter& p) {
    p.fillRect(2, 1, 12, 14, QColor(128, 0, 128));
    p.fillRect(2, 13, 12, 2, Qt::white);
    p.fillRect(2, 1, 2, 14, QColor(80, 0, 80));
    p.setPen(QColor(255, 255, 0));
    p.drawLine(7, 3, 10, 3);
    p.drawPoint(11, 4);
    p.drawPoint(11, 5);
    p.drawLine(10, 6, 9, 7);
    p.drawPoint(9, 8);
    p.drawPoint(9, 10);
    p.drawPoint(6, 4);
  });
}

// A sheet of 7 x 9 with a grid of cells: the matrix the next four carry.
void Sheet(QPainter& p, int x, int y) {
  p.fillRect(x, y, 7, 9, Qt::white);
  p.setPen(Qt::black);
  p.drawRect(x, y, 6, 8);
  p.setPen(kDarkGrey);
  for (int gy = y + 2; gy < y + 8; gy += 2) p.drawLine(x + 1, gy, x + 5, gy);
  p.drawLine(x + 3, y + 1, x + 3, y + 7);
}

// A blue arrow pointing right, its tip at (x, y).
void ArrowRight(QPainter& p, int x, int y) {
  p.fillRect(x - 6, y - 1, 3, 3, kBlue);
  for (int k = 0; k <= 3; ++k) p.fillRect(x - 3 + k, y - 3 + k, 1, 7 - 2 * k, kBlue);
}

QImage IntoSheet() {  // 15 x 13: a file read into the workbench
  return Draw(15, 13, [](QPainter& p) {
    Sheet(p, 7, 2);
    ArrowRight(p, 6, 6);
  });
}

QImage OutOfSheet() {  // 15 x 13: the system written out to a file
  return Draw(15, 13, [](QPainter& p) {
    Sheet(p, 0, 2);
    ArrowRight(p, 14, 6);
  });
}

QImage ClipboardBlock() {  // 13 x 13: a block taken from the clipboard
  return Draw(13, 13, [](QPainter& p) {
    p.fillRect(1, 1, 11, 12, QColor(128, 64, 0));
    p.fillRect(4, 0, 5, 2, kDarkGrey);
    Sheet(p, 3, 3);
  });
}

QImage TwoSheets() {  // 13 x 13: a matrix put on the clipboard
  return Draw(13, 13, [](QPainter& p) {
    Sheet(p, 0, 0);
    Sheet(p, 5, 4);
  });
}

QImage Staircase() {  // 13 x 13: an upper-triangular matrix, the steps of a solve
  return Draw(13, 13, [](QPainter& p) {
    p.setPen(kDarkGrey);
    p.setBrush(Qt::white);
    p.drawRect(0, 0, 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    for (int row = 0; row < 3; ++row)
      for (int col = row; col < 3; ++col) p.drawRect(2 + 3 * col, 2 + 3 * row, 3, 3);
  });
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [ICON_FOLDER]\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const std::pair<const char*, QImage> pictures[] = {
      {"icon.png", Icon()},
      {"logo.png", Logo()},
      {"splash.png", SplashArt()},
      {"floppy.png", Floppy()},
      {"cross.png", Cross()},
      {"about.png", FigureAndText()},
      {"restore.png", TwoWindows()},
      {"folder.png", Folder()},
      {"book.png", Book()},
      {"import.png", IntoSheet()},
      {"export.png", OutOfSheet()},
      {"paste_block.png", ClipboardBlock()},
      {"copy_block.png", TwoSheets()},
      {"steps.png", Staircase()},
  };
  for (const auto& [name, image] : pictures) {
    if (!image.save(out.filePath(name))) {
      std::fprintf(stderr, "cannot write %s\n", name);
      return 1;
    }
  }
  if (argc == 3) {
    const QDir icons(QString::fromLocal8Bit(argv[2]));
    for (const int size : {16, 32, 48, 64, 128, 256}) {
      const QString name = QStringLiteral("velna-%1.png").arg(size);
      if (!Icon(size).save(icons.filePath(name))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        return 1;
      }
    }
  }
  return 0;
}
