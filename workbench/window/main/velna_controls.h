// The controls and menu entries of the main window, by their design names.
// BuildControls creates them on the window's client area at their fixed
// positions, with captions, tool tips, colours, fonts and the focus order.
#pragma once

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QWidget;

namespace velna::ui {

class MatrixBox;

struct VelnaControls {
  QLabel* Label9 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* txtNumOfRow = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* txtNumOfCol = nullptr;
  QRadioButton* OptA = nullptr;
  QRadioButton* OptB = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* txtCurrentRow = nullptr;
  QScrollBar* VScrollRow = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* txtCurrentCol = nullptr;
  QScrollBar* VScrollCol = nullptr;
  QLabel* Label6 = nullptr;
  QLineEdit* txtValue = nullptr;
  QPushButton* cmdEnterValue = nullptr;
  QLabel* Label5[3] = {};
  MatrixBox* txtAMatrix = nullptr;
  QLabel* Label7[2] = {};
  MatrixBox* txtXMatrix = nullptr;
  MatrixBox* txtBMatrix = nullptr;
  QPushButton* cmdEvaluate = nullptr;

  QMenu* mnuFile = nullptr;
  QAction* mnuOpen = nullptr;
  QAction* mnuImport = nullptr;
  QAction* mnuSave = nullptr;
  QAction* mnuExport = nullptr;
  QAction* mnuSepBlock = nullptr;
  QAction* mnuPasteBlock = nullptr;
  QAction* mnuCopyA = nullptr;
  QAction* mnuCopyB = nullptr;
  QAction* mnuCopyX = nullptr;
  QAction* mnuSteps = nullptr;
  QAction* mnuSepExit = nullptr;
  QAction* mnuExit = nullptr;
  QMenu* mnuHelp = nullptr;
  QAction* mnuHow = nullptr;
  QAction* mnuAbout = nullptr;
  QMenu* mnuHidden = nullptr;
  QAction* mnuRestore = nullptr;
  QAction* mnuSep1 = nullptr;
  QAction* mnuSave2 = nullptr;
  QAction* mnuSep2 = nullptr;
  QAction* mnuAbout2 = nullptr;
  QAction* mnuSep3 = nullptr;
  QAction* mnuExit2 = nullptr;
};

// Creates the client area with every control; returns it (owned by parent).
QWidget* BuildControls(QWidget* parent, VelnaControls& c);

}  // namespace velna::ui
