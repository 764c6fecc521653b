// QtUserDialogs: message-box styles mapped onto QMessageBox, file dialogs
// onto QFileDialog.
#include "workbench/window/platform/user_dialogs.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace velna::ui {

namespace {

// A Yes/No box has no Cancel: Escape and the close box do nothing.
class StyledMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  // Both overrides below read this; MessageBox clears it for the Yes/No style before the box runs.
  bool closable = true;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // The key is accepted without reaching QMessageBox, so it neither closes the box nor travels
    // on to a parent.
    if (!closable && e->key() == Qt::Key_Escape) return e->accept();
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (!closable) return e->ignore();
    QMessageBox::closeEvent(e);
  }
};

QMessageBox::Icon IconOf(int style) {
  // A style is a sum whose hex digits are independent fields. 276 is 0x114, and the middle digit
  // gives 0x10, MB_ICONSTOP.
  switch (style & 0xF0) {
    case MB_ICONSTOP:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

// Builds the box from the three fields of `style`, blocks in exec until it is answered, then
// translates the clicked button back into its ID number.
int QtUserDialogs::MessageBox(QWidget* parent, const QString& text, int style,
                              const QString& title) {
  StyledMessageBox box(IconOf(style), title, text, QMessageBox::NoButton, parent);
  struct Choice {
    QMessageBox::StandardButton button;
    int id;
  };
  QList<Choice> choices;
  // The lowest digit picks the buttons: 0x114 gives 4, Yes and No. A value not listed here gets a
  // single OK.
  switch (style & 0x0F) {
    case MB_OKCANCEL:
      choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNOCANCEL:
      choices = {
          {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO:
      choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
      box.closable = false;
      break;
    default:
      choices = {{QMessageBox::Ok, IDOK}};
      break;
  }
  QList<QPushButton*> buttons;
  // `buttons` runs parallel to `choices`; the lookup after exec depends on both having the same
  // order.
  for (const Choice& c : choices) buttons.append(box.addButton(c.button));
  // For 0x114 the mask leaves 0x100, so the second button, No, becomes the default. The size check
  // covers a lone OK combined with MB_DEFBUTTON2, where index 1 does not exist.
  const int defaultIndex = (style & 0xF00) == MB_DEFBUTTON2 ? 1 : 0;
  if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex]);
  box.exec();
  for (int i = 0; i < choices.size(); ++i)
    if (box.clickedButton() == buttons[i]) return choices[i].id;
  // Reached when the clicked button is none of those added: a lone OK counts as pressed, and every
  // other style reports IDCANCEL, even one without a Cancel button.
  return choices.size() == 1 ? IDOK : IDCANCEL;
}

QStringList NameFilters(const QString& barSeparated) {
  const QStringList parts = barSeparated.split(QLatin1Char('|'));
  QStringList filters;
  // Steps over description and pattern in pairs. A last description without a pattern is dropped:
  // "A|*.a|B" yields one filter, "A (*.a)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = parts[i + 1].trimmed();
    // As a wildcard "*.*" asks for a dot in the name, which would hide a file called README.
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    filters.append(parts[i].trimmed() + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return filters;
}

std::optional<QString> QtUserDialogs::AskFileName(QWidget* parent, FileDialogKind kind,
                                                  const FileDialogSettings& settings) {
  QFileDialog dialog(parent, settings.title);
  // Options are set first because Qt expects them before the other dialog properties. Qt's own
  // dialog is a widget, which lets the tests find and drive it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The descriptions already carry their pattern in parentheses, so the one NameFilters appends
  // would show twice.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the caller asks
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setNameFilters(NameFilters(settings.filter));
  if (kind == FileDialogKind::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!settings.fileName.isEmpty()) dialog.selectFile(settings.fileName);
  // An accepted dialog with an empty selection counts as cancelled, which also keeps constFirst
  // off an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace velna::ui
