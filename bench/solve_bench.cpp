// solve_bench: how close Solve's elimination comes to the machine.
//
// For n = 1000, 2000, 4000 at one thread and at every hardware thread it
// times the kernel (Kernel: reciprocal method beside the divider, the
// default; KernelTrueDivision: vdivpd only), then LAPACK, then prints one
// Ratios row per kernel row (its time again) with, all measured in this run:
//   oracle_x    plain algorithm time / kernel time (the plain algorithm is
//               timed at 1000 and 2000 on one thread; at 4000 it is the 2000
//               time times 8, by the n^3 cost, and the label says so)
//   vs_dgesv    kernel time / LAPACKE_dgesv time, same system, same threads
//   vs_divbound kernel time / (n^3/3 divisions at the vdivpd rate measured
//               here with as many threads; the reciprocal path may beat it)
//   vs_1thread  one-thread kernel time / this time (all-threads rows)
// Ratios rows use each kernel's best iteration. Then the reciprocal division checked against
// hardware division on 10^8 pairs, and the reading and writing rates for 200 MB files.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <immintrin.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"
#include "solve/core/kernel/eliminate_fast.h"
#include "solve/core/kernel/eliminate_reference.h"
#include "solve/core/kernel/reciprocal_division.h"
#include "solve/core/numbers/solution_writer.h"
#include "solve/core/numbers/system_reader.h"

extern "C" void openblas_set_num_threads(int num_threads);

namespace {

const int kAll = static_cast<int>(std::thread::hardware_concurrency());

// Times measured earlier in the run, for the ratios of later rows.
std::map<int, double> oracleSeconds;                        // n
std::map<std::pair<int, int>, double> dgesvSeconds;         // n, threads
std::map<std::tuple<int, int, int>, double> kernelSeconds;  // n, threads, path
std::map<int, double> divisionsPerSecond;                   // threads

std::vector<double> RandomMatrix(int n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n) * n + n);
  for (double& v : a) v = value(rng);
  return a;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Eight independent vdivpd chains per thread keep the divider busy.
__attribute__((target("avx2"))) double DivideLoop(long rounds) {
  __m256d acc[8];
  for (int i = 0; i < 8; ++i) acc[i] = _mm256_set1_pd(1e300 + i);
  const __m256d d = _mm256_set1_pd(1.0000001);
  for (long r = 0; r < rounds; ++r)
    for (int i = 0; i < 8; ++i) acc[i] = _mm256_div_pd(acc[i], d);
  double sum = 0;
  for (int i = 0; i < 8; ++i) sum += _mm256_cvtsd_f64(acc[i]);
  return sum;
}

// The divider's speed depends on the operands on some CPUs; this loop's are
// among the fast ones here (random operands run slower), and the best of the
// iterations is kept, so the bound errs on the quick side.
void BM_DivisionRate(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const long rounds = 20'000'000;
  double best = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::jthread> team;
    for (int t = 0; t < threads; ++t)
      team.emplace_back([&] { benchmark::DoNotOptimize(DivideLoop(rounds)); });
    team.clear();
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    best = std::max(best, 32.0 * rounds * threads / seconds);
  }
  divisionsPerSecond[threads] = best;
  state.counters["Gdiv_per_s"] = best / 1e9;
}

void BM_Oracle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> data = RandomMatrix(n, n);
  for (auto _ : state) {
    solve::DenseMatrix a(n, n);
    solve::DenseVector b(n);
    std::memcpy(a.Data(), data.data(), sizeof(double) * n * n);
    std::memcpy(b.Data(), data.data() + static_cast<std::size_t>(n) * n, sizeof(double) * n);
    const auto start = std::chrono::steady_clock::now();
    solve::ForwardEliminateReference(a, b);
    state.SetIterationTime(oracleSeconds[n] = Seconds(start));
  }
}

void BM_Dgesv(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
  const std::vector<double> data = RandomMatrix(n, n);
  openblas_set_num_threads(threads);
  std::vector<lapack_int> pivots(n);
  double best = 1e300;
  for (auto _ : state) {
    std::vector<double> a(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n) * n);
    std::vector<double> b(data.end() - n, data.end());
    const auto start = std::chrono::steady_clock::now();
    LAPACKE_dgesv(LAPACK_COL_MAJOR, n, 1, a.data(), n, pivots.data(), b.data(), n);
    const double s = Seconds(start);
    state.SetIterationTime(s);
    best = std::min(best, s);
  }
  dgesvSeconds[{n, threads}] = best;
}

// path 0: the default (guarded reciprocal), 1: true vector division only.
void BM_Kernel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
  const int path = static_cast<int>(state.range(2));
  const std::vector<double> data = RandomMatrix(n, n);
  solve::FastEliminateOptions options;
  options.threads = threads;
  options.division = path == 0 ? solve::DivisionPath::kBest : solve::DivisionPath::kAvx2Divide;
  double best = 1e300;
  for (auto _ : state) {
    std::vector<double> a(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n) * n);
    std::vector<double> b(data.end() - n, data.end());
    const auto start = std::chrono::steady_clock::now();
    solve::ForwardEliminateFast(a.data(), b.data(), n, options);
    const double s = Seconds(start);
    state.SetIterationTime(s);
    best = std::min(best, s);
  }
  kernelSeconds[{n, threads, path}] = best;
}

// No timing of its own: the ratios of one kernel row, from the times above.
// The LAPACK runs come after all kernel runs, so OpenBLAS's spinning worker
// threads never share the CPU with the kernel.
void BM_Ratios(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
  const int path = static_cast<int>(state.range(2));
  const double kernel = kernelSeconds[{n, threads, path}];
  for (auto _ : state) state.SetIterationTime(kernel);
  const double oracle = oracleSeconds.count(n) ? oracleSeconds[n] : oracleSeconds[n / 2] * 8.0;
  std::string label = path == 0 ? "reciprocal+divide" : "true division only";
  if (!oracleSeconds.count(n)) label += "; oracle extrapolated from n/2 by n^3";
  state.SetLabel(label);
  state.counters["oracle_x"] = oracle / kernel;
  state.counters["vs_dgesv"] = kernel / dgesvSeconds[{n, threads}];
  const double bound = std::pow(static_cast<double>(n), 3) / 3.0 / divisionsPerSecond[threads];
  state.counters["vs_divbound"] = kernel / bound;
  if (threads != 1) state.counters["vs_1thread"] = kernelSeconds[{n, 1, path}] / kernel;
}

void BM_ReciprocalCheck(benchmark::State& state) {
  std::mt19937_64 rng(42);
  long mismatches = 0, pairs = 0;
  for (auto _ : state) {
    for (long i = 0; i < 100'000'000; ++i, ++pairs) {
      const std::uint64_t r = rng();
      // Random significands over a wide exponent range, with raw bit patterns mixed in.
      double a = std::bit_cast<double>((r & 0x800fffffffffffffULL) |
                                       ((1023ULL + (r >> 53) % 1500 - 750) << 52));
      double e = std::bit_cast<double>(rng());
      if (i % 3 == 0)
        e = std::ldexp(1.0 + (rng() >> 12) * 0x1p-52, static_cast<int>(rng() % 200) - 100);
      const double q = solve::MarksteinQuotient(a, solve::PrepareDivisor(e));
      mismatches += std::bit_cast<std::uint64_t>(q) != std::bit_cast<std::uint64_t>(a / e);
    }
  }
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["mismatches"] = static_cast<double>(mismatches);
}

// Matrix files of about 200 MB: n = 3200 random values, written as %.15g
// (as Solve writes numbers) and as %.17g (every digit of a double; these
// mostly take from_chars rather than the short-number fast path).
constexpr int kFileN = 3200;
std::string MatrixPath(int digits) {
  return "/tmp/solve_bench_matrix" + std::to_string(digits) + ".dat";
}
const char* kColumnPath = "/tmp/solve_bench_column.dat";

void WriteInputFiles(int digits) {
  static std::map<int, bool> written;
  if (written[digits]) return;
  written[digits] = true;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  const std::string format = "%." + std::to_string(digits) + "g";
  const std::string spaced = format + " ", ended = format + "\r\n";
  std::FILE* m = std::fopen(MatrixPath(digits).c_str(), "w");
  for (long i = 0; i < static_cast<long>(kFileN) * kFileN; ++i)
    std::fprintf(m, ((i + 1) % kFileN ? spaced : ended).c_str(), value(rng));
  std::fclose(m);
  std::FILE* c = std::fopen(kColumnPath, "w");
  for (int i = 0; i < kFileN; ++i) std::fprintf(c, "%.17g\n", value(rng));
  std::fclose(c);
}

void BM_ReadFile(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0)), digits = static_cast<int>(state.range(1));
  WriteInputFiles(digits);
  solve::DenseMatrix a(kFileN, kFileN);
  solve::DenseVector b(kFileN);
  for (auto _ : state) {
    const solve::Status read =
        solve::ReadSystem(kFileN, MatrixPath(digits), kColumnPath, a, b, {}, threads);
    if (!read.ok) state.SkipWithError(read.message.c_str());
  }
  std::FILE* m = std::fopen(MatrixPath(digits).c_str(), "r");
  std::fseek(m, 0, SEEK_END);
  state.SetBytesProcessed(state.iterations() * std::ftell(m));
  std::fclose(m);
}

void BM_WriteFile(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const std::vector<double> x = RandomMatrix(kFileN, 3);  // 10 million values
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = solve::SolutionText(x.data(), x.size(), threads);
    std::FILE* f = std::fopen("/tmp/solve_bench_solution.dat", "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    bytes += text.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void Register() {
  for (int n : {1000, 2000})
    benchmark::RegisterBenchmark("Oracle", BM_Oracle)
        ->Arg(n)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  for (int t : {1, kAll})
    benchmark::RegisterBenchmark("DivisionRate", BM_DivisionRate)
        ->Arg(t)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  for (int n : {1000, 2000, 4000})
    for (int t : {1, kAll})
      for (int path : {0, 1})
        benchmark::RegisterBenchmark(path == 0 ? "Kernel" : "KernelTrueDivision", BM_Kernel)
            ->Args({n, t, path})
            ->UseManualTime()
            ->Iterations(t > 1 ? 3 : 1)
            ->Unit(benchmark::kMillisecond);
  for (int n : {1000, 2000, 4000})
    for (int t : {1, kAll})
      benchmark::RegisterBenchmark("Dgesv", BM_Dgesv)
          ->Args({n, t})
          ->UseManualTime()
          ->Iterations(n < 4000 || t > 1 ? 3 : 1)
          ->Unit(benchmark::kMillisecond);
  for (int n : {1000, 2000, 4000})
    for (int t : {1, kAll})
      for (int path : {0, 1})
        benchmark::RegisterBenchmark("Ratios", BM_Ratios)
            ->Args({n, t, path})
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReciprocalCheck", BM_ReciprocalCheck)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  for (int digits : {15, 17})
    for (int t : {1, kAll})
      benchmark::RegisterBenchmark(
          digits == 15 ? "ReadMatrixFile200MB_g15" : "ReadMatrixFile200MB_g17", BM_ReadFile)
          ->Args({t, digits})
          ->Iterations(2)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  for (int t : {1, kAll})
    benchmark::RegisterBenchmark("WriteSolution200MB", BM_WriteFile)
        ->Arg(t)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(MatrixPath(15).c_str());
  std::remove(MatrixPath(17).c_str());
  std::remove(kColumnPath);
  std::remove("/tmp/solve_bench_solution.dat");
  return 0;
}
