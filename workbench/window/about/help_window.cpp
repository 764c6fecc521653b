// Help: the labels of the worked example at their places, in twips.
#include "workbench/window/about/help_window.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "workbench/window/platform/design_fonts.h"
#include "workbench/window/platform/platform_layer.h"
#include "workbench/window/platform/twips.h"

namespace velna::ui {

namespace {

// A sheet with [A][X]=[B] on it; the label stretches it to its size.
QPixmap HelpPicture() {
  // At 96 dpi a pixel is 15 twips, so the label's 825 by 705 twips are exactly 55 by 47 pixels and
  // the picture is shown unstretched. Keep the two sizes in step.
  QPixmap picture(55, 47);
  picture.fill(QColor(192, 192, 192));
  QPainter p(&picture);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(6, 3, 42, 40);
  p.setPen(QColor(0, 0, 255));
  QFont font = SerifFont(8, true);
  // Replaces the point size, so the letters keep fitting the two 16-pixel rows below at any screen
  // resolution.
  font.setPixelSize(11);
  p.setFont(font);
  p.drawText(QRect(6, 6, 42, 16), Qt::AlignCenter, "[A][X]");
  p.drawText(QRect(6, 22, 42, 16), Qt::AlignCenter, "=[B]");
  return picture;
}

// The parent owns the label. Word wrap matters beyond the long texts: in the narrow bordered boxes
// it breaks the line at a space, so "1      2 3      4" reads as the two rows of a matrix and "X1
// X2" as a column.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text,
                  bool bordered = false) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(place);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (bordered) label->setFrameStyle(QFrame::Box | QFrame::Plain);
  return label;
}

}  // namespace

// The main window is both the Qt parent, which deletes Help if nothing has done so earlier, and
// the window to show again. CustomizeWindowHint drops the default title bar buttons, so only the
// title and close box asked for here appear, with no minimise or maximise.
Help::Help(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow) {
  setObjectName("Help");
  setWindowTitle("Help");
  // At 15 twips to the pixel this is 402 by 308 pixels.
  setFixedSize(TwipsToPixels(6030), TwipsToPixels(4620));
  setFont(SansFont(8.25));

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(TwipsRect(240, 120, 825, 705));
  Image1->setPixmap(HelpPicture());
  Image1->setScaledContents(true);

  Label1 = MakeLabel(this, "Label1", TwipsRect(1320, 120, 4095, 375),
                     "Let's say you have the following simultaneous equations :- 1 X + 2 Y = 5");
  Label2 = MakeLabel(this, "Label2", TwipsRect(1320, 600, 4335, 255), "3 X + 4 Y = 9");
  Label3 = MakeLabel(this, "Label3", TwipsRect(240, 960, 3495, 615),
                     "Your Matrix A consists of (Row1,Column1) = 1; (Row1,Column2) = 2; "
                     "(Row2,Column1) = 3 and (Row2,Column2) = 4");
  Label6 = MakeLabel(this, "Label6", TwipsRect(4680, 960, 615, 495), "1      2 3      4", true);
  Label4 = MakeLabel(
      this, "Label4", TwipsRect(240, 1800, 4455, 1575),
      "Since there are only 26 alphaberts i.e. A to Z, you can only have a maximum of 26 "
      "equations. However, I decided to use X1 to Xinfinity. So your matrix X would consists of "
      "Row1 = X1 and Row2 = X2 (instead of Row1 = X and Row2 = Y). Theoreticaly, you can have "
      "infinity number of equations with infinity number of unknowns and this program is able "
      "to solve the problem. However, due to one's computer memory limitations, the limit of "
      "number of equations is rather vague.");
  Label7 = MakeLabel(this, "Label7", TwipsRect(5160, 1920, 255, 495), "X1 X2", true);
  Label8 = MakeLabel(this, "Label8", TwipsRect(5160, 3480, 255, 495), "5  9", true);
  Label5 = MakeLabel(this, "Label5", TwipsRect(360, 3600, 4455, 255),
                     "Finally Matrix B consists of (Row1 = 5) and (Row2 = 9)");

  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(TwipsRect(2040, 4080, 1215, 375));
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &Help::OKButton_Click);
  ShowFocusMarks(this);
}

// Hides rather than deletes, so HelpMenu's pointer stays set and the next How To Use shows this
// same object. Without a main window it only hides.
void Help::OKButton_Click() {
  hide();
  if (mainWindow_ != nullptr) mainWindow_->show();
}

// QDialog calls this for Esc and from its close event, and ignores the close if the dialog is
// still visible afterwards. The hide in OKButton_Click is therefore what lets close() succeed. The
// base reject() is not called, so no rejected or finished signal is sent.
void Help::reject() {
  // The close box comes here too; the main window shows before Help goes.
  OKButton_Click();
}

}  // namespace velna::ui
