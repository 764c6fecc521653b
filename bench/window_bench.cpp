// One Ok of the workbench window with the system at its largest size (1000):
// store the value, write and read back the display files of a million cells,
// reload the A and B boxes. Also the two halves on their own, to see where
// the time goes. The Ok includes the repaint that follows it. Then a whole
// matrix at once: Paste Block of a 1000 x 1000 block from the clipboard and
// Import of a 1000-equation file [A | B], each with its render and repaint.
// Runs offscreen in a temporary folder.
#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "workbench/engine/delimited_text.h"
#include "workbench/engine/display_files.h"
#include "workbench/window/main/matrix_box.h"
#include "workbench/window/main/velna.h"
#include "workbench/window/platform/wait.h"

namespace {

// A started window at size 1000 with every cell of A non-zero.
struct LargeWorkbench {
  LargeWorkbench() : window({&clock, nullptr, [] {}}) {
    window.Load();
    window.txtNumOfRow->setText("1000");
    auto& a = window.Workspace().matA;
    for (int i = 1; i <= 1000; ++i)
      for (int j = 1; j <= 1000; ++j) a(i, j) = -1.0 / (i + j);
  }
  velna::ui::StepClock clock{1.0};
  velna::ui::Velna window;
};

void BM_OkAtSize1000(benchmark::State& state) {
  LargeWorkbench w;
  int k = 0;
  for (auto _ : state) {
    w.window.txtValue->setText(QString::number(++k));
    w.window.cmdEnterValue->click();
    QApplication::processEvents();  // the repaint belongs to the Ok too
  }
  if (w.window.txtAMatrix->text().size() < 11'000'000) state.SkipWithError("A box not filled");
}
BENCHMARK(BM_OkAtSize1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DisplayFilesAtSize1000(benchmark::State& state) {
  LargeWorkbench w;
  for (auto _ : state) {
    auto r = velna::OutputToTempFile(w.window.Workspace(), 1000, "");
    benchmark::DoNotOptimize(r.value.a.data());
  }
}
BENCHMARK(BM_DisplayFilesAtSize1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReloadABoxAtSize1000(benchmark::State& state) {
  LargeWorkbench w;
  const auto texts = velna::OutputToTempFile(w.window.Workspace(), 1000, "");
  const QString a = QString::fromLatin1(texts.value.a.data(), qsizetype(texts.value.a.size()));
  const QString b = QString::fromLatin1(texts.value.a.data(), qsizetype(texts.value.a.size() - 3));
  bool flip = false;
  for (auto _ : state) {
    w.window.txtAMatrix->setText((flip = !flip) ? a : b);
  }
}
BENCHMARK(BM_ReloadABoxAtSize1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two texts of the whole of A that differ in A(1, 1), so every paste or
// import changes the boxes and is rendered in full.
struct TwoTexts {
  explicit TwoTexts(const velna::EquationWorkspace& ws, bool system) {
    velna::EquationWorkspace other = ws;
    other.matA(1, 1) = 0.5;
    first = system ? velna::SystemText(ws, 1000, ',') : velna::MatrixCopyText(ws.matA, 1000);
    second = system ? velna::SystemText(other, 1000, ',') : velna::MatrixCopyText(other.matA, 1000);
  }
  std::string first, second;
};

void BM_PasteBlockAtSize1000(benchmark::State& state) {
  LargeWorkbench w;
  const TwoTexts texts(w.window.Workspace(), false);
  const QString first = QString::fromLatin1(texts.first.data(), qsizetype(texts.first.size()));
  const QString second = QString::fromLatin1(texts.second.data(), qsizetype(texts.second.size()));
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    QGuiApplication::clipboard()->setText((flip = !flip) ? second : first);
    state.ResumeTiming();
    w.window.mnuPasteBlock->trigger();
    QApplication::processEvents();
  }
  if (w.window.Workspace().matA(1000, 1000) != -1.0 / 2000) state.SkipWithError("not pasted");
  state.counters["MB"] = double(texts.first.size()) / 1e6;
}
BENCHMARK(BM_PasteBlockAtSize1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// `fromSize` 2 also re-dimensions the workspace to 1000 on every import.
void BM_ImportAtSize1000(benchmark::State& state) {
  LargeWorkbench w;
  const TwoTexts texts(w.window.Workspace(), true);
  const QString paths[2] = {QDir::current().filePath("first.csv"),
                            QDir::current().filePath("second.csv")};
  for (int k = 0; k < 2; ++k) {
    QFile f(paths[k]);
    const std::string& bytes = k == 0 ? texts.first : texts.second;
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) < 0)
      state.SkipWithError("cannot write the file");
  }
  const bool resize = state.range(0) != 1000;
  bool flip = false;
  for (auto _ : state) {
    if (resize) {
      state.PauseTiming();
      w.window.txtNumOfRow->setText(QString::number(state.range(0)));
      state.ResumeTiming();
    }
    if (!w.window.ImportFile(paths[(flip = !flip) ? 1 : 0])) state.SkipWithError("not imported");
    QApplication::processEvents();
  }
  state.counters["MB"] = double(texts.first.size()) / 1e6;
}
BENCHMARK(BM_ImportAtSize1000)
    ->ArgName("fromSize")
    ->Arg(1000)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  QDir::setCurrent(folder.path());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
