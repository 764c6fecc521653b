// Runs from the Solve dialog, through the real pipeline and through
// stand-ins: results shown, pipeline errors, out of memory and progress.

#include <system_error>

#include "solve/core/base/thread_team.h"
#include "solve/dialog/testing/dialog_fixture.h"

using namespace solve;

class SolveDialogRunTest : public DialogFixture {
  Q_OBJECT

 private slots:
  void init() { SetUp(); }
  void cleanup() { TearDown(); }

  void goodRun();
  void discrepancyShownForm();
  void nonFiniteDiscrepancyDoesNotBlock();
  void pipelineErrors_data();
  void pipelineErrors();
  void outOfMemory();
  void threadsThatCannotStart_data();
  void threadsThatCannotStart();
  void progressAndCancel();
  void realRunShowsProgress();
  void verdictWarning_data();
  void verdictWarning();
};

// Solves 2x + y = 3 and x + 3y = 5, giving x = 0.8 and y = 1.4.
void SolveDialogRunTest::goodRun() {
  WriteFile("m.dat", "2 1\r\n1 3\r\n");
  WriteFile("s.dat", "3 5");
  Open();
  Edit("dimension")->setText(" 2 ");
  Edit("discrepancy")->setText("junk");  // replaced by the run's result
  ProgressWatch watch;
  qApp->installEventFilter(&watch);
  QTest::mouseClick(Button("run"), Qt::LeftButton);
  qApp->removeEventFilter(&watch);
  QCOMPARE(watch.shown, 0);  // a quick run shows no progress dialog
  QCOMPARE(ui_.alerts, QStringList());
  QCOMPARE(runs_, 1);
  QCOMPARE(ReadFile("solution.dat"), "0.8\r\n1.4\r\n");
  QCOMPARE(Edit("discrepancy")->text(), "0");
  QCOMPARE(Edit("dimension")->text(), "2");  // shown again from the member
}

void SolveDialogRunTest::discrepancyShownForm() {
  Open([](int, auto&, auto&, auto&, auto&) { return RunOutcome{Status::Ok(), 5.04871e-29f}; });
  QTest::mouseClick(Button("run"), Qt::LeftButton);
  QCOMPARE(Edit("discrepancy")->text(), "5.04871e-029");
}

// Each click reads the fields before running, so the value shown by one run is there when the next
// validates. If that box were parsed, infinity would stop the second run.
void SolveDialogRunTest::nonFiniteDiscrepancyDoesNotBlock() {
  const float results[] = {std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(), 2e13f, 1.0f};
  Open([&results, this](int, auto&, auto&, auto&, auto&) {
    // runs_ already counts the current run here, so the first takes results[0] and the fourth
    // results[3].
    return RunOutcome{Status::Ok(), results[runs_ - 1]};
  });
  for (int i = 0; i < 4; ++i) QTest::mouseClick(Button("run"), Qt::LeftButton);
  QCOMPARE(runs_, 4);
  QCOMPARE(ui_.alerts, QStringList());
  QCOMPARE(Edit("discrepancy")->text(), "1");
}

void SolveDialogRunTest::pipelineErrors_data() {
  QTest::addColumn<QByteArray>("matrix");
  QTest::addColumn<QByteArray>("column");
  QTest::addColumn<QString>("solutionFile");
  QTest::addColumn<QString>("named");
  // An empty array means the file is not created; the matrix text "folder" means a directory takes
  // its place. The last column is the name the message must contain.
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

void SolveDialogRunTest::pipelineErrors() {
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

  // The dimension is valid in every row, so the run starts and the failure comes from the
  // pipeline, not from the field exchange.
  QCOMPARE(runs_, 1);
  QCOMPARE(ui_.alerts.size(), 1);
  QVERIFY2(ui_.alerts[0].contains(named), qPrintable(ui_.alerts[0]));
  QVERIFY(ui_.alerts[0][0].isUpper());
  // A failed run returns before the members are shown again, so the starting 0 stays.
  QCOMPARE(Edit("discrepancy")->text(), "0");
  QVERIFY(!QFile::exists("solution.dat"));
  QVERIFY(dialog_->isVisible());
}

// The first run throws, the second succeeds. The typed 7 survives the first because OnRun returns
// before UpdateData(false). The second click only gets through because the rollback object has
// reset running_ on the way out; OnRun ignores clicks while it is true.
void SolveDialogRunTest::outOfMemory() {
  Open([this](int, auto&, auto&, auto&, auto&) -> RunOutcome {
    if (runs_ == 1) throw std::bad_alloc();
    return RunOutcome{Status::Ok(), 0.25f};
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

// A run that cannot start its threads ends in a message, the dialog stays and
// the old solution file is kept, whether the pipeline reports it or throws.
void SolveDialogRunTest::threadsThatCannotStart_data() {
  QTest::addColumn<bool>("thrown");
  QTest::newRow("reported by the pipeline") << false;
  QTest::newRow("thrown by the run") << true;
}

void SolveDialogRunTest::threadsThatCannotStart() {
  QFETCH(bool, thrown);
  QByteArray matrix, column;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) matrix += i == j ? "1 " : "0 ";
    column += "1\n";
  }
  WriteFile("m.dat", matrix);
  WriteFile("s.dat", column);
  WriteFile("solution.dat", "old\r\n");
  Open([thrown](int n, auto& m, auto& c, auto& s, const RunOptions& o) -> RunOutcome {
    if (thrown) {
      // what() puts a colon and the error code's description after this text, and OnRun raises the
      // first letter, so both rows can expect the same opening.
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                              "cannot start a thread");
    }
    // Copied because the options arrive const; the copy keeps the dialog's progress callback.
    RunOptions threaded = o;
    threaded.threads = 4;
    const RefuseThreadStarts refuse(0);
    return RunPipeline(n, m, c, s, threaded);
  });
  Edit("dimension")->setText("8");
  Edit("discrepancy")->setText("7");
  QTest::mouseClick(Button("run"), Qt::LeftButton);
  QCOMPARE(ui_.alerts.size(), 1);
  QVERIFY2(ui_.alerts[0].startsWith("Cannot start a thread: "), qPrintable(ui_.alerts[0]));
  QCOMPARE(Edit("discrepancy")->text(), "7");
  QCOMPARE(ReadFile("solution.dat"), "old\r\n");
  QVERIFY(dialog_->isVisible());
}

// With no delay the first report creates the progress dialog. cancel() marks it, so the second
// report returns false, which tells a run to stop. OnRun then returns before both the alert and
// the refresh of the fields.
void SolveDialogRunTest::progressAndCancel() {
  bool shown = false;
  bool stopped = false;
  Open([&](int, auto&, auto&, auto&, const RunOptions& options) {
    options.progress(Stage::kReading, 1.0);
    auto* progress = dialog_->findChild<QProgressDialog*>();
    shown = progress && progress->isVisible() && progress->isModal();
    if (progress) progress->cancel();
    stopped = !options.progress(Stage::kEliminating, 0.5);
    return RunOutcome{Status::Cancelled()};
  });
  dialog_->SetProgressDelay(std::chrono::milliseconds(0));
  Edit("discrepancy")->setText("7");
  QTest::mouseClick(Button("run"), Qt::LeftButton);
  QVERIFY(shown);
  QVERIFY(stopped);
  QCOMPARE(ui_.alerts, QStringList());  // a cancel is the user's own doing
  QCOMPARE(Edit("discrepancy")->text(), "7");
  // RunProgress owns the dialog and ends with OnRun's try block, so nothing is left once the click
  // returns.
  QCOMPARE(dialog_->findChild<QProgressDialog*>(), nullptr);
}

// The matrix rows sum to 5, 6 and 5, so the solution is all ones for the initial dimension of 3.
// RunProgress creates a dialog only while it has none, hence one for all stages.
void SolveDialogRunTest::realRunShowsProgress() {
  WriteFile("m.dat", "4 1 0 1 4 1 0 1 4");
  WriteFile("s.dat", "5 6 5");
  Open();
  dialog_->SetProgressDelay(std::chrono::milliseconds(0));
  ProgressWatch watch;
  qApp->installEventFilter(&watch);
  QTest::mouseClick(Button("run"), Qt::LeftButton);
  qApp->removeEventFilter(&watch);
  QCOMPARE(watch.shown, 1);
  QCOMPARE(ui_.alerts, QStringList());
  QCOMPARE(ReadFile("solution.dat"), "1\r\n1\r\n1\r\n");
}

QTEST_MAIN(SolveDialogRunTest)
void SolveDialogRunTest::verdictWarning_data() {
  QTest::addColumn<int>("n");
  QTest::addColumn<QByteArray>("matrix");
  QTest::addColumn<QByteArray>("column");
  QTest::addColumn<QString>("warning");  // the start of the one box; empty: none
  QTest::addColumn<QString>("discrepancy");
  // Entry (i, j) is 1 / (i + j + 1), from 1 down to 1/19; 17 significant digits read back as the
  // same double.
  QByteArray hilbert;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) hilbert += QByteArray::number(1.0 / (i + j + 1), 'g', 17) + ' ';
  QTest::newRow("fine") << 2 << QByteArray("2 1 1 3") << QByteArray("3 5") << QString() << "0";
  // The second row is twice the first: elimination leaves 4 - 2 * 2 = 0 as the last pivot.
  QTest::newRow("singular") << 2 << QByteArray("1 2 2 4") << QByteArray("3 6")
                            << "The system is singular: a zero pivot with no row to exchange"
                            << "nan";
  // With 1e-20 as pivot the multiplier is 1e20, and rounding loses the 1 and the 2 of the second
  // row. The result is (0, 1) instead of nearly (1, 1), so the second equation gives 1 where 2 is
  // wanted: a discrepancy of 1.
  QTest::newRow("tiny pivot") << 2 << QByteArray("1e-20 1 1 1") << QByteArray("1 2")
                              << "The elimination was unstable: backward error 0.25, "
                              << "1";
  // The empty discrepancy leaves the value unchecked beyond its having replaced the typed text.
  QTest::newRow("Hilbert 10") << 10 << hilbert << QByteArray("1 1 1 1 1 1 1 1 1 1")
                              << "The system is ill-conditioned: condition estimate "
                              << "";
}

// The discrepancy box updates as after any run; the warning box comes on top.
void SolveDialogRunTest::verdictWarning() {
  QFETCH(int, n);
  QFETCH(QByteArray, matrix);
  QFETCH(QByteArray, column);
  QFETCH(QString, warning);
  QFETCH(QString, discrepancy);
  WriteFile("m.dat", matrix);
  WriteFile("s.dat", column);
  Open();
  Edit("dimension")->setText(QString::number(n));
  Edit("discrepancy")->setText("junk");
  QTest::mouseClick(Button("run"), Qt::LeftButton);
  QCOMPARE(runs_, 1);
  QVERIFY(Edit("discrepancy")->text() != "junk");
  if (!discrepancy.isEmpty()) QCOMPARE(Edit("discrepancy")->text(), discrepancy);
  QCOMPARE(ReadFile("solution.dat").count('\n'), n);
  if (warning.isEmpty()) {
    QCOMPARE(ui_.alerts, QStringList());
  } else {
    QCOMPARE(ui_.alerts.size(), 1);
    QVERIFY2(ui_.alerts[0].startsWith(warning), qPrintable(ui_.alerts[0]));
    // Each of the three warnings carries the estimate, not just the ill-conditioned one.
    QVERIFY2(ui_.alerts[0].contains("condition estimate"), qPrintable(ui_.alerts[0]));
  }
}

#include "solve_dialog_run_test.moc"
