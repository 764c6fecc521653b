// The Solve dialog driven as a user would: start state, validation on Run,
// runs through the real pipeline and through stand-ins, the keyboard paths,
// the About box and the context menu.
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "fake_modal_ui.h"
#include "solve/core/pipeline.h"
#include "solve_dialog.h"

using namespace solve;

namespace {

void WriteFile(const QString& name, const QByteArray& content) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}

QByteArray ReadFile(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class SolveDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startState();
  void fileNameBoxesHoldAtMost255();
  void validationStopsRun_data();
  void validationStopsRun();
  void goodRun();
  void discrepancyShownForm();
  void nonFiniteDiscrepancyDoesNotBlock();
  void pipelineErrors_data();
  void pipelineErrors();
  void enterInField();
  void enterOnButtonAndEscape();
  void about_data();
  void about();
  void outOfMemory();
  void progressAndCancel();

 private:
  // The dialog over `run`, shown and active; `runs` counts the calls.
  SolveDialog& Open(RunFunction run = {});
  QLineEdit* Edit(const char* name) { return dialog_->findChild<QLineEdit*>(name); }
  QPushButton* Button(const char* name) { return dialog_->findChild<QPushButton*>(name); }

  std::unique_ptr<QTemporaryDir> dir_;
  QString home_;
  FakeModalUi ui_;
  std::unique_ptr<SolveDialog> dialog_;
  int runs_ = 0;
};

void SolveDialogTest::init() {
  home_ = QDir::currentPath();
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  QVERIFY(QDir::setCurrent(dir_->path()));
  ui_ = FakeModalUi();
  runs_ = 0;
}

void SolveDialogTest::cleanup() {
  dialog_.reset();
  QDir::setCurrent(home_);
  dir_.reset();
}

SolveDialog& SolveDialogTest::Open(RunFunction run) {
  if (!run)
    run = [](int n, const std::string& m, const std::string& c, const std::string& s,
             const RunOptions& o) { return RunPipeline(n, m, c, s, o); };
  auto counted = [this, run](int n, const std::string& m, const std::string& c,
                             const std::string& s, const RunOptions& o) {
    ++runs_;
    return run(n, m, c, s, o);
  };
  dialog_ = std::make_unique<SolveDialog>(ui_, counted);
  dialog_->show();
  dialog_->activateWindow();
  [&] { QVERIFY(QTest::qWaitForWindowActive(dialog_.get())); }();
  return *dialog_;
}

void SolveDialogTest::startState() {
  SolveDialog& dialog = Open();
  QCOMPARE(dialog.windowTitle(), "Solve");
  QCOMPARE(Edit("matrixFile")->text(), "m.dat");
  QCOMPARE(Edit("columnFile")->text(), "s.dat");
  QCOMPARE(Edit("solutionFile")->text(), "solution.dat");
  QCOMPARE(Edit("dimension")->text(), "3");
  QCOMPARE(Edit("discrepancy")->text(), "0");
  QVERIFY(Edit("discrepancy")->isReadOnly());
  QCOMPARE(QApplication::focusWidget(), Button("close"));

  // Tab order is the template's order.
  const QStringList order = {"close",        "run",         "matrixFile", "columnFile",
                             "solutionFile", "discrepancy", "dimension",  "about"};
  QWidget* w = Button("close");
  for (const QString& name : order) {
    QCOMPARE(w->objectName(), name);
    w = w->nextInFocusChain();
    while (w->focusPolicy() == Qt::NoFocus) w = w->nextInFocusChain();
  }
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    QVERIFY(!button->isDefault());
  }
  QStringList labels;
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    QCOMPARE(label->frameShadow(), QFrame::Sunken);
    labels << label->text();
  }
  QCOMPARE(labels, (QStringList{"  Dimension:", "  Colomn FILE:", "  Solution FILE:",
                                "  discrepancy:", "  Matrix FILE:"}));
  // Clicks on the buttons reach them, not the frame around them.
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    QCOMPARE(dialog.childAt(button->geometry().center()), button);
  }
}

void SolveDialogTest::fileNameBoxesHoldAtMost255() {
  Open();
  for (const char* name : {"matrixFile", "columnFile", "solutionFile"}) {
    Edit(name)->setText(QString(256, u'a'));
    QCOMPARE(Edit(name)->text().size(), 255);
  }
}

void SolveDialogTest::validationStopsRun_data() {
  QTest::addColumn<QString>("dimension");
  QTest::addColumn<QString>("message");
  QTest::newRow("above range") << "20000"
                               << "Please enter an integer between 0 and 10000.";
  QTest::newRow("below range") << "-1"
                               << "Please enter an integer between 0 and 10000.";
  QTest::newRow("letters") << "abc"
                           << "Please enter an integer.";
  QTest::newRow("minus zero") << "-0"
                              << "Please enter an integer.";
  QTest::newRow("empty") << ""
                         << "Please enter an integer.";
}

void SolveDialogTest::validationStopsRun() {
  QFETCH(QString, dimension);
  QFETCH(QString, message);
  WriteFile("a.dat", "1 0 0 1");
  WriteFile("s.dat", "1 2");
  SolveDialog& dialog = Open();
  Edit("matrixFile")->setText("a.dat");
  Edit("dimension")->setText(dimension);
  QTest::mouseClick(Button("run"), Qt::LeftButton);

  QCOMPARE(ui_.alerts, QStringList{message});
  QCOMPARE(runs_, 0);
  QVERIFY(!QFile::exists("solution.dat"));
  QCOMPARE(dialog.focusWidget(), Edit("dimension"));
  QCOMPARE(Edit("dimension")->selectedText(), dimension);
  QCOMPARE(Edit("dimension")->text(), dimension);  // left for the user to mend
  QVERIFY(dialog.isVisible());
}

void SolveDialogTest::goodRun() {
  WriteFile("m.dat", "2 1\r\n1 3\r\n");
  WriteFile("s.dat", "3 5");
  Open();
  Edit("dimension")->setText(" 2 ");
  Edit("discrepancy")->setText("junk");  // replaced by the run's result
  QTest::mouseClick(Button("run"), Qt::LeftButton);
  QCOMPARE(ui_.alerts, QStringList());
  QCOMPARE(runs_, 1);
  QCOMPARE(ReadFile("solution.dat"), "0.8\r\n1.4\r\n");
  QCOMPARE(Edit("discrepancy")->text(), "0");
  QCOMPARE(Edit("dimension")->text(), "2");  // shown again from the member
}

void SolveDialogTest::discrepancyShownForm() {
  Open([](int, auto&, auto&, auto&, auto&) { return RunOutcome{true, false, 5.04871e-29f, {}}; });
  QTest::mouseClick(Button("run"), Qt::LeftButton);
  QCOMPARE(Edit("discrepancy")->text(), "5.04871e-029");
}

void SolveDialogTest::nonFiniteDiscrepancyDoesNotBlock() {
  const float results[] = {std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(), 2e13f, 1.0f};
  Open([&results, this](int, auto&, auto&, auto&, auto&) {
    return RunOutcome{true, false, results[runs_ - 1], {}};
  });
  for (int i = 0; i < 4; ++i) QTest::mouseClick(Button("run"), Qt::LeftButton);
  QCOMPARE(runs_, 4);
  QCOMPARE(ui_.alerts, QStringList());
  QCOMPARE(Edit("discrepancy")->text(), "1");
}

void SolveDialogTest::pipelineErrors_data() {
  QTest::addColumn<QByteArray>("matrix");
  QTest::addColumn<QByteArray>("column");
  QTest::addColumn<QString>("solutionFile");
  QTest::addColumn<QString>("named");
  QTest::newRow("missing matrix") << QByteArray() << QByteArray("1 2") << "solution.dat"
                                  << "m.dat";
  QTest::newRow("missing column") << QByteArray("1 0 0 1") << QByteArray() << "solution.dat"
                                  << "s.dat";
  QTest::newRow("too few numbers") << QByteArray("1 0 0") << QByteArray("1 2") << "solution.dat"
                                   << "m.dat";
  QTest::newRow("malformed number") << QByteArray("1 0 0 1") << QByteArray("1 x") << "solution.dat"
                                    << "s.dat";
  QTest::newRow("solution not writable")
      << QByteArray("1 0 0 1") << QByteArray("1 2") << "no/such/dir/solution.dat"
      << "no/such/dir/solution.dat";
  QTest::newRow("matrix is a folder") << QByteArray("folder") << QByteArray("1 2") << "solution.dat"
                                      << "m.dat";
}

void SolveDialogTest::pipelineErrors() {
  QFETCH(QByteArray, matrix);
  QFETCH(QByteArray, column);
  QFETCH(QString, solutionFile);
  QFETCH(QString, named);
  if (matrix == "folder") {
    QVERIFY(QDir().mkdir("m.dat"));
  } else if (!matrix.isEmpty()) {
    WriteFile("m.dat", matrix);
  }
  if (!column.isEmpty()) WriteFile("s.dat", column);
  Open();
  Edit("dimension")->setText("2");
  Edit("solutionFile")->setText(solutionFile);
  QTest::mouseClick(Button("run"), Qt::LeftButton);

  QCOMPARE(runs_, 1);
  QCOMPARE(ui_.alerts.size(), 1);
  QVERIFY2(ui_.alerts[0].contains(named), qPrintable(ui_.alerts[0]));
  QCOMPARE(Edit("discrepancy")->text(), "0");
  QVERIFY(!QFile::exists("solution.dat"));
  QVERIFY(dialog_->isVisible());
}

void SolveDialogTest::enterInField() {
  SolveDialog& dialog = Open();
  // A failed exchange keeps the dialog open.
  Edit("dimension")->setText("abc");
  Edit("dimension")->setFocus();
  QTest::keyClick(Edit("dimension"), Qt::Key_Return);
  QCOMPARE(ui_.alerts, QStringList{"Please enter an integer."});
  QVERIFY(dialog.isVisible());

  Edit("dimension")->setText("5");
  QTest::keyClick(Edit("dimension"), Qt::Key_Enter, Qt::KeypadModifier);
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(runs_, 0);
  QVERIFY(!QFile::exists("solution.dat"));
}

void SolveDialogTest::enterOnButtonAndEscape() {
  SolveDialog& dialog = Open([](int, auto&, auto&, auto&, auto&) {
    return RunOutcome{true, false, 0.5f, {}};
  });
  Button("run")->setFocus();
  QTest::keyClick(Button("run"), Qt::Key_Return);
  QCOMPARE(runs_, 1);
  QCOMPARE(Edit("discrepancy")->text(), "0.5");
  QVERIFY(dialog.isVisible());

  // At start the focus is on Close, so Enter closes the program.
  Button("close")->setFocus();
  QTest::keyClick(Button("close"), Qt::Key_Return);
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Rejected));

  Open();
  QTest::keyClick(Edit("matrixFile"), Qt::Key_Escape);
  QVERIFY(!dialog_->isVisible());
  QCOMPARE(dialog_->result(), int(QDialog::Rejected));
  QCOMPARE(ui_.alerts, QStringList());
}

void SolveDialogTest::about_data() {
  QTest::addColumn<bool>("fromMenu");
  QTest::newRow("button") << false;
  QTest::newRow("context menu") << true;
}

void SolveDialogTest::about() {
  QFETCH(bool, fromMenu);
  SolveDialog& dialog = Open();
  if (fromMenu) {
    const QPoint at = dialog.rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, dialog.mapToGlobal(at));
    QApplication::sendEvent(&dialog, &event);
    auto* menu = dialog.findChild<QMenu*>("systemMenu");
    QVERIFY(menu && menu->isVisible());
    const QList<QAction*> actions = menu->actions();
    QVERIFY(actions.size() >= 2);
    QVERIFY(actions[actions.size() - 2]->isSeparator());
    QCOMPARE(actions.last()->text(), "&About Solve...");
    actions.last()->trigger();
    menu->close();
  } else {
    QTest::mouseClick(Button("about"), Qt::LeftButton);
  }
  QCOMPARE(ui_.dialogs.size(), std::size_t{1});
  QCOMPARE(ui_.dialogs[0].title, "About Solve");
  QVERIFY(ui_.dialogs[0].hasPicture);
  QVERIFY(ui_.dialogs[0].labels.size() >= 3);
  QVERIFY(ui_.dialogs[0].labels[0].contains("Version 1.0"));
  QVERIFY(dialog.isVisible());
  QCOMPARE(runs_, 0);
}

void SolveDialogTest::outOfMemory() {
  Open([this](int, auto&, auto&, auto&, auto&) -> RunOutcome {
    if (runs_ == 1) throw std::bad_alloc();
    return RunOutcome{true, false, 0.25f, {}};
  });
  Edit("discrepancy")->setText("7");
  QTest::mouseClick(Button("run"), Qt::LeftButton);
  QCOMPARE(ui_.alerts, QStringList{"Out of memory."});
  QCOMPARE(Edit("discrepancy")->text(), "7");
  QVERIFY(dialog_->isVisible());

  QTest::mouseClick(Button("run"), Qt::LeftButton);
  QCOMPARE(runs_, 2);
  QCOMPARE(Edit("discrepancy")->text(), "0.25");
}

void SolveDialogTest::progressAndCancel() {
  bool shown = false;
  bool stopped = false;
  Open([&](int, auto&, auto&, auto&, const RunOptions& options) {
    options.progress(Stage::kReading, 1.0);
    auto* progress = dialog_->findChild<QProgressDialog*>();
    shown = progress && progress->isVisible() && progress->isModal();
    if (progress) progress->cancel();
    stopped = !options.progress(Stage::kEliminating, 0.5);
    return RunOutcome{false, true, 0.0f, {}};
  });
  dialog_->SetProgressDelay(std::chrono::milliseconds(0));
  Edit("discrepancy")->setText("7");
  QTest::mouseClick(Button("run"), Qt::LeftButton);
  QVERIFY(shown);
  QVERIFY(stopped);
  QCOMPARE(ui_.alerts, QStringList());  // a cancel is the user's own doing
  QCOMPARE(Edit("discrepancy")->text(), "7");
  QCOMPARE(dialog_->findChild<QProgressDialog*>(), nullptr);
}

QTEST_MAIN(SolveDialogTest)
#include "solve_dialog_test.moc"
