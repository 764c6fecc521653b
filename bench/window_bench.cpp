// One Ok of the workbench window with the system at its largest size (1000):
// store the value, write and read back the display files of a million cells,
// reload the A and B boxes. Also the two halves on their own, to see where
// the time goes. The Ok includes the repaint that follows it. Runs offscreen in a temporary folder.
#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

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
