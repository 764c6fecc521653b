// The Qt side of the dialog layer, driven for real: message-box styles turned
// into buttons, icon and default button; the file dialogs' titles, filters
// and modes.
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>

#include "workbench/window/platform/file_dialogs.h"
#include "workbench/window/platform/user_dialogs.h"

using namespace velna::ui;

namespace {

// Runs `act` on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> act) {
  // Has to be called before the dialog opens: exec blocks the caller, and the zero timer then
  // fires inside the dialog's own event loop.
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      // No dialog is up yet, so another timer is queued. This repeats until one appears.
      WhenModal(act);
      return;
    }
    act(modal);
  });
}

}  // namespace

// Each dialog test schedules its action with WhenModal, makes the blocking call, and compares
// afterwards what the action stored in local variables.
class UserDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // The file dialog keeps its history in the user's settings: point them here.
  void initTestCase() {
    // Qt Test runs this slot before the tests, so the variables are in place before the first file
    // dialog is built.
    QVERIFY(home_.isValid());
    qputenv("HOME", home_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
  }

  void nameFilters() {
    // The description keeps its own "(*.*)" and only the appended pattern is reduced to "*". The
    // blank before each bar in the filter is trimmed away.
    QCOMPARE(NameFilters(kSaveFilter),
             (QStringList{"All Files (*.*) (*)", "Text File (*.txt) (*.txt)",
                          "Velna File (*.vln) (*.vln)"}));
    QCOMPARE(NameFilters(kOpenFilter), NameFilters(kSaveFilter));
  }

  void messageBoxStyles_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<int>("answer");  // Enter presses the default
    QTest::newRow("OK, no icon") << MB_OK << QStringList{"OK"} << int(QMessageBox::NoIcon) << "OK"
                                 << IDOK;
    // 276 is 4 + 16 + 256: Yes/No, the stop icon and the second button as default, so Enter
    // answers No.
    QTest::newRow("save prompt 276")
        << (MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) << QStringList{"Yes", "No"}
        << int(QMessageBox::Critical) << "No" << IDNO;
    QTest::newRow("yes/no question") << (MB_YESNO | MB_ICONQUESTION) << QStringList{"Yes", "No"}
                                     << int(QMessageBox::Question) << "Yes" << IDYES;
    QTest::newRow("exclamation") << (MB_OK | MB_ICONEXCLAMATION) << QStringList{"OK"}
                                 << int(QMessageBox::Warning) << "OK" << IDOK;
  }

  void messageBoxStyles() {
    QFETCH(int, style);
    QFETCH(QStringList, buttons);
    QFETCH(int, icon);
    QFETCH(QString, defaultButton);
    QFETCH(int, answer);
    QStringList seenButtons;
    // -1 is no icon value, so the comparison fails if the action never saw a message box.
    int seenIcon = -1;
    QString seenDefault, seenTitle, seenText;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // Closing an unexpected dialog lets exec return, so the test can fail on its comparisons
      // instead of hanging.
      if (!box) {
        modal->close();
        return;
      }
      // The ampersand marks the shortcut letter and is not part of the expected label.
      for (QAbstractButton* b : box->buttons()) seenButtons << b->text().remove('&');
      seenIcon = box->icon();
      seenDefault = box->defaultButton() ? box->defaultButton()->text().remove('&') : "";
      seenTitle = box->windowTitle();
      seenText = box->text();
      // Enter comes last: it ends exec, and the box is a local of MessageBox that is gone once the
      // call returns.
      QTest::keyClick(box, Qt::Key_Return);
    });
    QtUserDialogs dialogs;
    QCOMPARE(dialogs.MessageBox(nullptr, "the text", style, "the title"), answer);
    // The order of the buttons follows the platform's dialog layout, so both lists are sorted and
    // only the set is compared.
    seenButtons.sort();
    buttons.sort();
    QCOMPARE(seenButtons, buttons);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(seenDefault, defaultButton);
    QCOMPARE(seenTitle, QString("the title"));
    QCOMPARE(seenText, QString("the text"));
  }

  void yesNoBoxIgnoresEscape() {
    bool stillOpen = false;
    WhenModal([&](QWidget* modal) {
      // Tries both ways out in turn, the key and the close request. Visibility is read before Yes
      // is clicked, because that click is what finally ends the box.
      QTest::keyClick(modal, Qt::Key_Escape);
      modal->close();
      stillOpen = modal->isVisible();
      auto* box = qobject_cast<QMessageBox*>(modal);
      box->button(QMessageBox::Yes)->click();
    });
    QtUserDialogs dialogs;
    QCOMPARE(dialogs.MessageBox(nullptr, "Do you want to save changes ?",
                                MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2, "Save Changes"),
             IDYES);
    // The answer alone would not show that the box survived Escape, so the visibility seen inside
    // the action is checked too.
    QVERIFY(stillOpen);
  }

  void fileDialogs_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("mode");
    QTest::newRow("save") << int(FileDialogKind::Save) << "Save Matrix"
                          << int(QFileDialog::AnyFile);
    QTest::newRow("open") << int(FileDialogKind::Open) << "Open Velna File"
                          << int(QFileDialog::ExistingFile);
  }

  // Runs once for each kind with the same filter and path, so the two rows differ only in title
  // and file mode.
  void fileDialogs() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(int, mode);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("w.vln");
    // ExistingFile accepts only a name that exists. In the save row the file exists as well, and
    // no overwrite question appears because AskFileName turns it off.
    QFile(path).open(QIODevice::WriteOnly);
    QString seenTitle;
    QStringList seenFilters;
    int seenMode = -1;
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) {
        modal->close();
        return;
      }
      seenTitle = dialog->windowTitle();
      seenFilters = dialog->nameFilters();
      seenMode = dialog->fileMode();
      dialog->selectFile(path);
      // accept is protected in QFileDialog, so it is invoked by name as a slot.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    QtUserDialogs dialogs;
    const FileDialogSettings settings{title, kSaveFilter, path};
    const std::optional<QString> chosen =
        dialogs.AskFileName(nullptr, FileDialogKind(kind), settings);
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenFilters, NameFilters(kSaveFilter));
    QCOMPARE(seenMode, mode);
    // Checked before the dereference below, since QVERIFY leaves the function on failure.
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, path);
  }

  void cancelledFileDialogGivesNothing() {
    // Escape rejects the file dialog, unlike the Yes/No box, and a rejected dialog yields an empty
    // optional.
    WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QtUserDialogs dialogs;
    QVERIFY(
        !dialogs.AskFileName(nullptr, FileDialogKind::Open, {"Open Velna File", kOpenFilter, ""}));
  }

 private:
  // A member, so the folder exists for as long as the test object and is removed with it.
  QTemporaryDir home_;
};

QTEST_MAIN(UserDialogsTest)
#include "user_dialogs_test.moc"
