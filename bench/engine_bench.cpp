// Solve time of EvaluateMatrix against EvaluateMatrixReference at n = 100,
// 500 and 1000, printed as ratios measured in this one run, and the time of
// OutputToTempFile for a 1000 x 1000 workspace (written to a temp folder).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "workbench/engine/display_files.h"
#include "workbench/engine/solver.h"
#include "workbench/engine/solver_kernels.h"
#include "workbench/engine/solver_reference.h"

namespace {

velna::EquationWorkspace RandomWorkspace(int n) {
  velna::EquationWorkspace ws;
  velna::InitWorkspace(ws);
  velna::ResizeWorkspace(ws, n, n);
  std::mt19937_64 rng(n);
  std::uniform_real_distribution<double> value(-1000, 1000);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) ws.matA(i, j) = value(rng);
    ws.matB(i) = value(rng);
  }
  return ws;
}

template <velna::EvaluateResult (*Solve)(velna::EquationWorkspace&, double)>
void BM_Solve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  velna::EquationWorkspace ws = RandomWorkspace(n);
  // A and B are restored by every solve, so each iteration sees the same system.
  for (auto _ : state) {
    velna::EvaluateResult r = Solve(ws, n);
    if (!r.ok) state.SkipWithError("the benchmark system did not solve");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Solve<velna::EvaluateMatrixReference>)
    ->Name("Solve/reference")
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Solve<velna::EvaluateMatrix>)
    ->Name("Solve/optimized")
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

// What the accuracy verdict adds to a solve: the whole EvaluateMatrix (the
// verdict included) and the verdict alone on the same factors, each at its
// best of the iterations; the share is verdict / (solve without it).
void BM_Verdict(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  velna::EquationWorkspace ws = RandomWorkspace(n);
  const std::size_t ld = static_cast<std::size_t>(ws.cols());
  std::vector<double> lu(ws.matA.data(), ws.matA.data() + ld * n),
      b(ws.matB.data(), ws.matB.data() + n);
  const std::vector<double> a = lu, b0 = b;
  std::vector<double> x(n);
  std::vector<int> pivots(n);
  velna::detail::EliminateBlocked(lu.data(), ld, b.data(), n, pivots.data());
  velna::detail::BackSubstitute(lu.data(), ld, b.data(), x.data(), n);
  double bestSolve = 1e300, bestVerdict = 1e300;
  velna::Accuracy acc;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(velna::EvaluateMatrix(ws, n));
    const double solveSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> factors = lu;  // used up by the verdict
    start = std::chrono::steady_clock::now();
    acc = velna::detail::AssessSolve(factors.data(), ld, pivots.data(), a.data(), b0.data(),
                                     x.data(), n);
    const double verdictSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(solveSeconds);
    bestSolve = std::min(bestSolve, solveSeconds);
    bestVerdict = std::min(bestVerdict, verdictSeconds);
  }
  state.counters["solve_ms"] = bestSolve * 1e3;
  state.counters["verdict_ms"] = bestVerdict * 1e3;
  state.counters["verdict_share"] = bestVerdict / (bestSolve - bestVerdict);
  state.SetLabel(std::string("verdict ") + std::string(velna::VerdictName(acc.verdict)) +
                 ", target share <= 0.10");
}
BENCHMARK(BM_Verdict)
    ->Name("Verdict")
    ->Arg(1000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_OutputToTempFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const velna::EquationWorkspace ws = RandomWorkspace(n);
  char pattern[] = "/tmp/engine_bench_XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (folder == nullptr) {
    state.SkipWithError("no temp folder");
    return;
  }
  for (auto _ : state) {
    auto r = velna::OutputToTempFile(ws, n, folder);
    if (!r.ok()) state.SkipWithError(r.status.message.c_str());
    benchmark::DoNotOptimize(r);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OutputToTempFile)->Name("OutputToTempFile")->Arg(1000)->Unit(benchmark::kMillisecond);

// Prints, after the table, how many times faster the optimized solve ran.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* n : {"100", "500", "1000"}) {
      const auto ref = seconds_.find(std::string("Solve/reference/") + n);
      const auto opt = seconds_.find(std::string("Solve/optimized/") + n);
      if (ref == seconds_.end() || opt == seconds_.end() || opt->second <= 0) continue;
      std::printf("speed-up at n = %s: %.1fx (reference %.2f ms, optimized %.2f ms)\n", n,
                  ref->second / opt->second, ref->second, opt->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
