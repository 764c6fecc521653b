// The main window's client area: every control at its position in twips,
// and the etched frame and rules painted beneath them.
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>

#include "workbench/window/main/matrix_box.h"
#include "workbench/window/main/velna_controls.h"
#include "workbench/window/platform/design_fonts.h"
#include "workbench/window/platform/fixed_colours.h"
#include "workbench/window/platform/twips.h"

namespace velna::ui {

namespace {

const QColor kLightGrey(192, 192, 192);
const QColor kBlue(0, 0, 255);
// Dark grey next to white, one step down and to the right, makes a line look cut into the light
// grey background.
const QColor kDarkGrey(128, 128, 128);

// The client area paints the shapes and lines of the design below the controls.
class Client : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Qt paints a parent before its children, so the controls cover whatever these shapes draw
  // beneath them. Coordinates are twips in the client's own space, converted at each call, so a
  // control moved in BuildControls needs its frame or rule moved here too.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const auto pt = [](double x, double y) { return QPoint(TwipsToPixels(x), TwipsToPixels(y)); };
    const int radius = TwipsToPixels(120);
    // With smoothing on, one-pixel lines could spread over neighbouring pixels and the etched
    // effect would blur.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Without a brush only outlines are drawn; a filled second rectangle would cover most of the
    // dark first one.
    p.setBrush(Qt::NoBrush);
    p.setPen(kDarkGrey);  // Shape1(0), then Shape1(1) one pixel inside: the etched frame
    p.drawRoundedRect(TwipsRect(495, 1440, 4695, 1530), radius, radius);
    p.setPen(Qt::white);
    p.drawRoundedRect(TwipsRect(510, 1455, 4695, 1530), radius, radius);
    // The dark line runs from x1 to x2 at height y1, the white one from x3 to x4 at height y2;
    // note that y2 stands between x3 and x4. The first call draws dark from 105 to 6510 at 795,
    // then white from 105 to 6465 at 810, 15 twips lower.
    const auto etched = [&](double x1, double y1, double x2, double x3, double y2, double x4) {
      p.setPen(kDarkGrey);
      p.drawLine(pt(x1, y1), pt(x2, y1));
      p.setPen(Qt::white);
      p.drawLine(pt(x3, y2), pt(x4, y2));
    };
    etched(105, 795, 6510, 105, 810, 6465);    // Line3(1), Line4(1)
    etched(285, 1290, 5580, 285, 1305, 5595);  // Line3(0), Line4(0)
    p.setPen(Qt::black);
    p.drawLine(pt(-90, 3810), pt(4920, 3810));  // Line1
    p.drawLine(pt(210, 3405), pt(210, 3705));   // Line2(0..2)
    p.drawLine(pt(2610, 3390), pt(2610, 3690));
    p.drawLine(pt(4635, 3390), pt(4635, 3690));
  }
};

// An option button answers a click anywhere in its rectangle, not only on
// its circle and caption, so a click never focuses it without selecting it.
class OptionButton final : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Takes twips relative to the widget's parent and returns the pointer with its own type, so a
// control can be created, named and placed in one expression.
template <typename W>
W* Place(W* w, const char* name, double left, double top, double width, double height) {
  w->setObjectName(name);
  w->setGeometry(TwipsRect(left, top, width, height));
  return w;
}

// The blue goes into a copy of the label's palette that is then set back, which overrides just the
// text colour; the rest is still inherited from the client.
QLabel* BlueLabel(QWidget* parent, const char* name, const char* text, double left, double top,
                  double width, double height) {
  auto* l = Place(new QLabel(text, parent), name, left, top, width, height);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, kBlue);
  l->setPalette(pal);
  return l;
}

QLabel* FontLabel(QWidget* parent, const char* name, const char* text, double left, double top,
                  double width, double height, int points, bool bold) {
  auto* l = Place(new QLabel(text, parent), name, left, top, width, height);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setFont(SansFont(points, bold));
  return l;
}

QLineEdit* TextBox(QWidget* parent, const char* name, const char* text, const char* tip,
                   double left, double top, double width, double height) {
  auto* t = Place(new QLineEdit(text, parent), name, left, top, width, height);
  t->setToolTip(tip);
  SetFixedColours(t, QPalette::Base, Qt::white, QPalette::Text, Qt::black);
  return t;
}

// Values are negated positions: a vertical bar's upper arrow lowers its value, so going from -1 to
// -2 moves the position from 1 up to 2. The change handlers show the absolute value, and
// DimensionChange sets the minimum to minus the count, for example -5 for five rows. The maximum
// stays -1, and the starting range fits the size fields' initial "2".
QScrollBar* Spinner(QWidget* parent, const char* name, double left, double top) {
  auto* s = Place(new QScrollBar(Qt::Vertical, parent), name, left, top, 255, 300);
  s->setRange(-2, -1);
  s->setValue(-1);
  s->setSingleStep(1);
  s->setPageStep(1);
  s->setFocusPolicy(Qt::StrongFocus);
  return s;
}

// The three matrix boxes share one top and height, so their rows line up; only the left edge and
// width differ.
MatrixBox* MatrixText(QWidget* parent, const char* name, const char* tip, double left, double width,
                      bool horizontalBar) {
  auto* b = Place(new MatrixBox(parent), name, left, 3690, width, 1695);
  b->setToolTip(tip);
  b->setHorizontalScrollBarPolicy(horizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Without a horizontal bar a long value would be cut off at the box's edge.
  if (!horizontalBar) b->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  return b;
}

}  // namespace

// Fills c with pointers that it doesn't own: the controls are children of the client, which
// belongs to parent, so they're all destroyed with it. The starting values must agree with each
// other: size 2 by 2, position 1, 1, spinners from -2 to -1, and A selected with the column
// controls enabled. No signals are connected here, so setting them runs no change handler.
QWidget* BuildControls(QWidget* parent, VelnaControls& c) {
  auto* client = new Client(parent);
  client->setObjectName("client");
  client->setFont(SansFont(8, false));
  // Labels and option buttons are transparent: they inherit the text colour
  // that goes with the grey.
  SetFixedColours(client, QPalette::Window, kLightGrey, QPalette::WindowText, Qt::black);
  // A plain child widget doesn't fill its own background, so without this the grey would not be
  // painted by the client.
  client->setAutoFillBackground(true);

  c.Label9 = BlueLabel(client, "Label9", "VELNA ELIMINATION METHOD", 975, 150, 5505, 390);
  // The font has to be set before adjustSize, which measures the text in the current font.
  c.Label9->setFont(SerifFont(18, true));
  c.Label9->setAlignment(Qt::AlignCenter);
  c.Label9->adjustSize();  // sized to its text, left edge kept
  c.Image1 = Place(new QLabel(client), "Image1", 45, 135, 900, 585);
  c.Image1->setPixmap(QPixmap(":/velna/logo.png"));
  // Stretches the picture to the label's 900 by 585 twips, whatever its own size or proportions.
  c.Image1->setScaledContents(true);

  const char* positionTip =
      "Change Entry Position By Clicking On Arror Beside Entry Text Box or Just Enter A Value in "
      "the Entry Box";
  c.Label1 = BlueLabel(client, "Label1", "Number of Rows", 660, 945, 1215, 375);
  c.txtNumOfRow = TextBox(client, "txtNumOfRow", "2", "Change the number of rows (minimum 1 row)",
                          2040, 930, 735, 300);
  c.Label2 = BlueLabel(client, "Label2", "Number of Columns", 3300, 945, 1455, 375);
  c.txtNumOfCol = TextBox(client, "txtNumOfCol", "2",
                          "Change The Number of Columns (minimum 1 column)", 4845, 945, 735, 300);
  c.OptA = Place(new OptionButton("A Matix", client), "OptA", 705, 1485, 855, 375);
  c.OptA->setToolTip("Select Matrix A");
  // Option buttons with the same parent exclude each other, so exactly one is checked once this is
  // set. Cell entry and Paste Block rely on that when they treat "not A" as B; giving the two
  // different parents would break it.
  c.OptA->setChecked(true);
  c.OptB = Place(new OptionButton("B Matrix", client), "OptB", 3285, 1485, 975, 375);
  c.OptB->setToolTip("Select Matrix B");
  for (QRadioButton* o : {c.OptA, c.OptB}) {
    QPalette p = o->palette();
    p.setColor(QPalette::WindowText, kBlue);
    o->setPalette(p);
  }
  c.Label3 = BlueLabel(client, "Label3", "Row", 705, 2010, 615, 375);
  // The leading space matches the form SignedText gives when a spinner writes the position.
  c.txtCurrentRow = TextBox(client, "txtCurrentRow", " 1", positionTip, 1110, 1950, 855, 300);
  // Overlaps the row box by 15 twips, since 1110 + 855 = 1965; being created later, it lies on
  // top.
  c.VScrollRow = Spinner(client, "VScrollRow", 1950, 1950);
  c.Label4 = BlueLabel(client, "Label4", "Column", 3285, 2010, 615, 375);
  c.txtCurrentCol = TextBox(client, "txtCurrentCol", " 1", positionTip, 3975, 1950, 855, 300);
  c.VScrollCol = Spinner(client, "VScrollCol", 4845, 1950);
  c.Label6 = BlueLabel(client, "Label6", "Value", 1635, 2445, 615, 375);
  c.txtValue = TextBox(client, "txtValue", "",
                       "Enter A Value then Press Ok or Press Enter. Row and Columns will "
                       "automatically be increased",
                       2100, 2400, 1245, 300);
  c.cmdEnterValue = Place(new QPushButton("&Ok", client), "cmdEnterValue", 3705, 2370, 750, 345);
  c.cmdEnterValue->setToolTip("Click This if you are satisfied with the input values.");
  c.cmdEnterValue->setDefault(true);

  c.Label5[0] = FontLabel(client, "Label5(0)", "Matrix A", 495, 3405, 1005, 255, 12, true);
  c.Label5[1] = FontLabel(client, "Label5(1)", "Matrix X", 2790, 3405, 1005, 255, 12, true);
  c.Label5[2] = FontLabel(client, "Label5(2)", "Matrix B", 4680, 3405, 1005, 255, 12, true);
  c.txtAMatrix = MatrixText(client, "txtAMatrix", "This is Matrix A", 75, 2055, true);
  // Sits between the boxes: A ends at 75 + 2055 = 2130 and the X box starts at 2520. With the "="
  // before B, the row reads as A X = B.
  c.Label7[0] = FontLabel(client, "Label7(0)", "X", 2205, 4215, 330, 375, 18, false);
  c.txtXMatrix =
      MatrixText(client, "txtXMatrix", "This is Matix X - the unknowns that you want to obtain.",
                 2520, 1575, false);
  c.Label7[1] = FontLabel(client, "Label7(1)", "=", 4140, 4215, 330, 375, 24, false);
  c.txtBMatrix = MatrixText(client, "txtBMatrix", "This is MAtrix B", 4515, 1155, false);
  c.cmdEvaluate = Place(new QPushButton("&Solve", client), "cmdEvaluate", 5745, 4305, 825, 405);
  c.cmdEvaluate->setToolTip("Click this to solve the equation(s).");
  // A button that has the focus takes Enter itself; elsewhere Enter is Ok.
  c.cmdEnterValue->setAutoDefault(true);
  // Qt turns this on by itself only for buttons in a dialog; in a main window a focused button
  // would otherwise ignore Enter.
  c.cmdEvaluate->setAutoDefault(true);

  // Tab follows this order rather than the order of creation, which Qt would use by default. A new
  // control that takes the focus needs a place here.
  QWidget* order[] = {c.OptA,        c.OptB,        c.txtCurrentRow, c.txtCurrentCol, c.txtValue,
                      c.cmdEvaluate, c.txtNumOfRow, c.txtNumOfCol,   c.txtAMatrix,    c.txtBMatrix,
                      c.VScrollRow,  c.txtXMatrix,  c.VScrollCol,    c.cmdEnterValue};
  for (QWidget* w : order) w->setFocusPolicy(Qt::StrongFocus);
  // Links neighbours pairwise: 14 entries give 13 links, the last from index 12 to 13, so the
  // index never runs past the end.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    QWidget::setTabOrder(order[i], order[i + 1]);
  return client;
}

}  // namespace velna::ui
