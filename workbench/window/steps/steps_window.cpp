/*
 * Copies an equation system, works out its elimination steps on a worker thread and shows them as
 * text that can be copied or saved as HTML. ShowFor and Choose lead to Start, which gives a Job to
 * the thread; the thread posts the Job back, and Finish takes its results on the window's thread.
 * At most one worker exists, because StopWorker cancels and joins the previous one before another
 * starts. Results are kept per system, so a change of number form repeats only what is still
 * lacking.
 */
#include "workbench/window/steps/steps_window.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QShortcut>
#include <QtGui/QSyntaxHighlighter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <exception>
#include <new>
#include <utility>

#include "workbench/engine/text_files.h"
#include "workbench/window/platform/design_fonts.h"
#include "workbench/window/platform/file_dialogs.h"
#include "workbench/window/platform/user_dialogs.h"

namespace velna::ui {

// One request and its results, shared by the window and the worker. While the work runs, both
// sides touch only `progress`; the worker fills in the other results, and the window reads them in
// Finish after joining the thread.
struct StepsWindow::Job {
  std::shared_ptr<const SystemCopy> system;
  std::shared_ptr<const FloatSteps> floating;  // given, or worked out by the job
  std::shared_ptr<const ExactSteps> exact;
  StepsNumbers numbers = StepsNumbers::Scientific;
  StepsProgress progress;
  std::string text;
  bool cancelled = false;
  std::exception_ptr error;  // what the work threw, if anything
};

namespace {

// Entries marked as changed ("1.00E+00*") stand out in the grids.
class ChangedMarks final : public QSyntaxHighlighter {
 public:
  explicit ChangedMarks(QTextDocument* document) : QSyntaxHighlighter(document) {
    mark_.setBackground(QColor(255, 233, 168));
    mark_.setFontWeight(QFont::Bold);
  }

 protected:
  void highlightBlock(const QString& text) override {
    // Only grid rows, which start with two blanks and contain " | ", are searched, so an asterisk
    // in other text stays plain.
    if (!text.startsWith("  ") || !text.contains(" | ")) return;
    // In "  1.00E+00* | 2.00E+00" this matches the nine characters from position 2, the asterisk
    // included.
    static const QRegularExpression cell("[^ |]+\\*");
    for (auto it = cell.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), mark_);
    }
  }

 private:
  QTextCharFormat mark_;
};

QString Latin1(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// `error` must not be null, as rethrowing a null pointer is undefined. bad_alloc is caught before
// its base class exception so that it gets its own text; a thrown object of another type falls
// through to the last line.
QString FailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return "Not enough memory to work out the steps.";
  } catch (const std::exception& e) {
    return QString("Can't work out the steps: ") + QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  return "Can't work out the steps.";
}

}  // namespace

StepsWindow::StepsWindow(UserDialogs& dialogs, StepsServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), services_(std::move(services)) {
  setObjectName("Steps");
  setWindowTitle("Steps");
  // A side window: with the main window hidden in the tray it may be the last
  // one shown, and its close must not end the program past the save prompt.
  setAttribute(Qt::WA_QuitOnClose, false);

  auto* numbers = new QButtonGroup(this);
  optScientific = new QRadioButton("&Scientific", this);
  optFull = new QRadioButton("&Full precision", this);
  optExact = new QRadioButton("E&xact fractions", this);
  optScientific->setToolTip("Numbers as the workbench shows them: 0.00E+00");
  optFull->setToolTip("The shortest decimal that reads back as the same double");
  optExact->setToolTip("Every step in exact rational arithmetic");
  optScientific->setChecked(true);
  for (QRadioButton* b : {optScientific, optFull, optExact}) numbers->addButton(b);
  cmdCopy = new QPushButton("&Copy", this);
  cmdCopy->setToolTip("Copy the steps as plain text");
  cmdSave = new QPushButton("Save as &HTML...", this);
  cmdSave->setToolTip("Save the steps as a web page to print");
  cmdClose = new QPushButton("Close", this);

  view = new QPlainTextEdit(this);
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(MonoFont(10));
  // The document is its parent and deletes it.
  new ChangedMarks(view->document());

  status = new QLabel(this);
  progress = new QProgressBar(this);
  // Thousandths, the scale UpdateProgress computes in.
  progress->setRange(0, 1000);
  progress->setTextVisible(false);
  progress->hide();
  cmdCancel = new QPushButton("Cancel", this);
  cmdCancel->hide();

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Numbers:", this));
  top->addWidget(optScientific);
  top->addWidget(optFull);
  top->addWidget(optExact);
  top->addStretch(1);
  top->addWidget(cmdCopy);
  top->addWidget(cmdSave);
  top->addWidget(cmdClose);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status, 1);
  bottom->addWidget(progress, 1);
  bottom->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(view, 1);
  layout->addLayout(bottom);
  resize(920, 640);

  // The first timer fires once, after the delay, and starts the second, which refreshes the bar
  // every 100 ms. Work that ends sooner never shows the bar.
  progressDelay_ = new QTimer(this);
  progressDelay_->setSingleShot(true);
  progressPoll_ = new QTimer(this);
  progressPoll_->setInterval(100);
  connect(progressDelay_, &QTimer::timeout, this, [this] {
    if (!job_) return;
    progress->show();
    cmdCancel->show();
    UpdateProgress();
    progressPoll_->start();
  });
  connect(progressPoll_, &QTimer::timeout, this, &StepsWindow::UpdateProgress);
  for (const auto& [button, form] : {std::pair{optScientific, StepsNumbers::Scientific},
                                     std::pair{optFull, StepsNumbers::FullPrecision},
                                     std::pair{optExact, StepsNumbers::Exact}}) {
    // Checking one button unchecks another, and both emit toggled; only the one switched on makes
    // a choice. Clicking an unchecked button also emits clicked, but that second Choose returns
    // early because the job is already running.
    connect(button, &QRadioButton::toggled, this, [this, form](bool on) {
      if (on) Choose(form);
    });
    // A click on the button already checked asks again for steps not shown.
    connect(button, &QRadioButton::clicked, this, [this, form] { Choose(form); });
  }
  connect(cmdCopy, &QPushButton::clicked, this, &StepsWindow::Copy);
  connect(cmdSave, &QPushButton::clicked, this, &StepsWindow::SaveHtml);
  connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);
  connect(cmdCancel, &QPushButton::clicked, this, &StepsWindow::Cancel);
  // Nothing has been worked out yet, so this leaves Copy and Save disabled.
  SetBusy(false);
}

StepsWindow::~StepsWindow() {
  // The worker holds `this`, and destroying a std::thread that is still joinable would end the
  // program.
  StopWorker();
}

QString StepsWindow::Text() const {
  return view->toPlainText();
}

// Replaces the current system and everything derived from it. A failed copy shows its message and
// still emits settled, so a listener hears of every outcome.
void StepsWindow::ShowFor(const EquationWorkspace& ws, double n) {
  // The old worker is stopped before the kept results are cleared, because they belong to the
  // previous system.
  StopWorker();
  floating_.reset();
  exact_.reset();
  Result<SystemCopy> copied = CopySystem(ws, n);
  show();
  raise();
  activateWindow();
  // Without this, a cancelled first run would fall back to the number form of the previous
  // system's steps.
  stepsShown_ = false;
  if (!copied.ok()) {
    // With no system, Choose only records the number form and starts nothing.
    system_.reset();
    ShowMessage(Latin1(copied.status.message));
    SetBusy(false);
    emit settled();
    return;
  }
  system_ = std::make_shared<const SystemCopy>(std::move(copied.value));
  const bool exactOffered = system_->n <= kExactStepsLimit;
  optExact->setEnabled(exactOffered);
  optExact->setToolTip(
      exactOffered
          ? "Every step in exact rational arithmetic"
          : QString("Exact fractions are offered up to %1 unknowns.").arg(kExactStepsLimit));
  if (!exactOffered && numbers_ == StepsNumbers::Exact) {
    // Blocked because toggled would call Choose and start a job, which the Start below would at
    // once cancel and replace.
    const QSignalBlocker block(optFull);
    optFull->setChecked(true);
    numbers_ = StepsNumbers::FullPrecision;
  }
  view->clear();
  Start(numbers_);
}

void StepsWindow::Choose(StepsNumbers numbers) {
  // Repeating the current choice is ignored while its work runs or steps are shown. After a
  // failure with nothing shown it passes, so the same button can try again.
  if (numbers == numbers_ && (job_ || stepsShown_)) return;
  numbers_ = numbers;
  if (system_) Start(numbers);
}

void StepsWindow::Start(StepsNumbers numbers) {
  // Waits for the previous worker to end; assigning to a std::thread that is still joinable would
  // end the program.
  StopWorker();
  auto job = std::make_shared<Job>();
  job->system = system_;
  // Results already worked out travel with the job. Going from scientific to full precision
  // therefore only writes the text anew.
  job->floating = floating_;
  job->exact = exact_;
  job->numbers = numbers;
  // Finish compares against this pointer to tell the current request from a replaced one.
  job_ = job;
  SetBusy(true);
  status->setText(numbers == StepsNumbers::Exact ? "Working out the exact steps..."
                                                 : "Working out the steps...");
  progressDelay_->start(services_.progressDelayMs);
  // `before` is a copy, so the thread does not read services_. The shared `job` keeps the data
  // alive until the posted call has run.
  worker_ = std::thread([this, job, before = services_.beforeWork] {
    Job& j = *job;
    const auto stop = [&j] { return j.progress.cancel.load(); };
    // Nothing may leave the thread (that would end the program): a failure,
    // running out of memory above all, goes back with the job.
    try {
      if (before) before();
      if (!j.floating && !stop()) {
        FloatSteps f = ComputeSteps(*j.system, &j.progress);
        // After a cancel the result is dropped, so an interrupted computation is never kept as
        // finished.
        if (!stop()) j.floating = std::make_shared<const FloatSteps>(std::move(f));
      }
      // The flag is never cleared within a job. If it is still unset here it was unset above too,
      // so `floating` is filled and can be dereferenced.
      if (j.numbers == StepsNumbers::Exact && !j.exact && !stop()) {
        // The bar starts again from zero for the exact stage.
        j.progress.done = 0;
        std::optional<ExactSteps> e = ComputeExactSteps(*j.system, *j.floating, &j.progress);
        if (e) j.exact = std::make_shared<const ExactSteps>(std::move(*e));
      }
      if (!stop()) j.text = StepsPlainText(*j.floating, j.numbers, j.exact.get());
    } catch (...) {
      j.error = std::current_exception();
    }
    // A cancel that arrives after the text was written still counts, yet the computed steps stay
    // in the job for Finish to keep.
    j.cancelled = stop();
    // Queued so that Finish runs on the window's thread: widgets may be touched only there, and a
    // direct call would have the worker join itself.
    QMetaObject::invokeMethod(
        this, [this, job] { Finish(job); }, Qt::QueuedConnection);
  });
}

void StepsWindow::Finish(std::shared_ptr<Job> job) {
  // StopWorker can join a worker whose call is already queued. That call still holds its Job, so
  // the address cannot have been reused by the current one.
  if (job != job_) return;  // a request that was replaced meanwhile
  if (worker_.joinable()) worker_.join();
  job_.reset();
  // Kept even after a cancel or a failure: if only the exact stage was stopped, the floating steps
  // need not be worked out again.
  if (job->floating) floating_ = job->floating;
  if (job->exact) exact_ = job->exact;
  // An error takes precedence over a cancel, so its message is not lost when both happened.
  const QString failure = job->error       ? FailureText(job->error)
                          : job->cancelled ? QString("Cancelled.")
                                           : QString();
  if (failure.isEmpty()) {
    shown_ = job->numbers;
    stepsShown_ = true;
    view->setPlainText(Latin1(job->text));
    status->setText(QString());
  } else if (stepsShown_) {
    // Back to the numbers of the steps still shown.
    numbers_ = shown_;
    QRadioButton* b = shown_ == StepsNumbers::Scientific      ? optScientific
                      : shown_ == StepsNumbers::FullPrecision ? optFull
                                                              : optExact;
    // Blocked because toggled would otherwise take this as a new choice.
    const QSignalBlocker block(b);
    b->setChecked(true);
    status->setText(failure);
  } else {
    // No steps to fall back on: the choice stays, to be clicked again.
    view->setPlainText(failure);
    status->setText(failure);
  }
  // Comes after stepsShown_ is settled, because SetBusy reads it to decide on Copy and Save.
  SetBusy(false);
  emit settled();
}

// Blocks the window until the worker notices the flag and returns. Clearing job_ makes a Finish
// still in the queue return at once.
void StepsWindow::StopWorker() {
  if (job_) job_->progress.cancel = true;
  if (worker_.joinable()) worker_.join();
  job_.reset();
  progressDelay_->stop();
  progressPoll_->stop();
}

void StepsWindow::Cancel() {
  // Only raises the flag, without waiting. The window stays busy until the worker's Finish arrives
  // and reports the cancel.
  if (job_) job_->progress.cancel = true;
}

void StepsWindow::SetBusy(bool busy) {
  for (QWidget* w : std::initializer_list<QWidget*>{optScientific, optFull, cmdCopy, cmdSave})
    w->setEnabled(!busy);
  // Repeats the size limit from ShowFor; otherwise the end of any work would enable exact
  // fractions for a system too large for them.
  optExact->setEnabled(!busy && (!system_ || system_->n <= kExactStepsLimit));
  if (!busy) {
    progressDelay_->stop();
    progressPoll_->stop();
    progress->hide();
    cmdCancel->hide();
  }
  // Copy and Save take the steps shown, and only those.
  if (!busy && !stepsShown_) {
    cmdCopy->setEnabled(false);
    cmdSave->setEnabled(false);
  }
}

void StepsWindow::UpdateProgress() {
  if (!job_) return;
  const auto total = job_->progress.total.load();
  const auto done = job_->progress.done.load();
  // Guards against division by zero while the total is not yet known. 3 of 8 gives 375
  // thousandths.
  progress->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
}

void StepsWindow::ShowMessage(const QString& text) {
  view->setPlainText(text);
  status->setText(QString());
}

void StepsWindow::Copy() {
  QGuiApplication::clipboard()->setText(view->toPlainText());
  status->setText("Copied as plain text.");
}

void StepsWindow::SaveHtml() {
  // Callers can reach this without the button, so its disabled state is not relied on.
  if (!stepsShown_ || !floating_) return;
  const std::optional<QString> chosen = AskSavePath(
      dialogs_, this,
      {kStepsSaveTitle, kStepsSaveFilter, fileName_.isEmpty() ? QString("steps.html") : fileName_});
  if (!chosen) return;
  // Remembered before writing, so after a failed save the next dialog starts with the same path.
  fileName_ = *chosen;
  // Uses shown_ rather than numbers_, so the page has the number form of the text in the view even
  // if another was chosen since.
  const std::string page = StepsHtml(*floating_, shown_, exact_.get());
  // encodeName turns the path into the bytes the file system expects, which for names outside
  // ASCII can differ from the QString.
  const Status saved = ReplaceFileAtomically(QFile::encodeName(*chosen).toStdString(), page);
  if (!saved.ok) {
    dialogs_.MessageBox(this, Latin1(saved.message), MB_OK | MB_ICONEXCLAMATION, kStepsSaveTitle);
    return;
  }
  status->setText("Saved " + QDir::toNativeSeparators(*chosen));
}

}  // namespace velna::ui
