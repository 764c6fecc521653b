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
//   machine_x   what the same threads give a loop that only multiplies and
//               adds (FmaRate), the ceiling of vs_1thread on this machine
// Ratios rows use each kernel's best iteration. Then the reciprocal division checked against
// hardware division on 10^8 pairs, the reading rate of each file form against
// its targets and the memory's bound (ReadRatios), and the writing rate.
// The context at the top names the CPU, its threads and the paths taken.
#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>
#include <lapacke.h>

#include <immintrin.h>

#include <unistd.h>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "solve/core/base/thread_team.h"
#include "solve/core/kernel/accuracy.h"
#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"
#include "solve/core/kernel/eliminate.h"
#include "solve/core/kernel/eliminate_fast.h"
#include "solve/core/kernel/eliminate_reference.h"
#include "solve/core/kernel/reciprocal_division.h"
#include "solve/core/kernel/residual.h"
#include "solve/core/numbers/number_syntax.h"
#include "solve/core/numbers/solution_writer.h"
#include "solve/core/numbers/system_reader.h"
#include "solve/core/pipeline.h"

extern "C" void openblas_set_num_threads(int num_threads);

namespace {

const int kAll = static_cast<int>(std::thread::hardware_concurrency());

// Times measured earlier in the run, for the ratios of later rows.
std::map<int, double> oracleSeconds;                        // n
std::map<std::pair<int, int>, double> dgesvSeconds;         // n, threads
std::map<std::tuple<int, int, int>, double> kernelSeconds;  // n, threads, path
std::map<int, double> divisionsPerSecond;                   // threads
std::map<int, double> fmasPerSecond;                        // threads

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

// Twelve independent multiply-add chains per thread fill both FMA pipes; the
// rate on all threads against one thread is the machine's own ceiling for a
// kernel's thread scaling (shared clocks, hyperthreads, neighbours in a VM).
__attribute__((target("avx2,fma"))) double FmaLoop(long rounds) {
  __m256d acc[12];
  for (int i = 0; i < 12; ++i) acc[i] = _mm256_set1_pd(1.0 + i);
  const __m256d m = _mm256_set1_pd(0.9999999), a = _mm256_set1_pd(1e-7);
  for (long r = 0; r < rounds; ++r)
    for (int i = 0; i < 12; ++i) acc[i] = _mm256_fmadd_pd(acc[i], m, a);
  double sum = 0;
  for (int i = 0; i < 12; ++i) sum += _mm256_cvtsd_f64(acc[i]);
  return sum;
}

// The best rate over the iterations of `threads` threads each running
// loop(rounds), which performs `perRound` operations a round.
template <typename Loop>
double BestRate(benchmark::State& state, int threads, long rounds, double perRound, Loop loop) {
  double best = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::jthread> team;
    for (int t = 0; t < threads; ++t)
      team.emplace_back([&] { benchmark::DoNotOptimize(loop(rounds)); });
    team.clear();
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    best = std::max(best, perRound * rounds * threads / seconds);
  }
  return best;
}

void BM_FmaRate(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const double best = BestRate(state, threads, 40'000'000, 48.0, FmaLoop);
  fmasPerSecond[threads] = best;
  state.counters["Gfma_per_s"] = best / 1e9;
  if (threads != 1 && fmasPerSecond.count(1))
    state.counters["vs_1thread"] = best / fmasPerSecond[1];
}

// The divider's speed depends on the operands on some CPUs; this loop's are
// among the fast ones here (random operands run slower), and the best of the
// iterations is kept, so the bound errs on the quick side.
void BM_DivisionRate(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const double best = BestRate(state, threads, 20'000'000, 32.0, DivideLoop);
  divisionsPerSecond[threads] = best;
  state.counters["Gdiv_per_s"] = best / 1e9;
}

// A and B from RandomMatrix values: the first n * n, then the last n.
std::pair<solve::DenseMatrix, solve::DenseVector> SystemOf(const std::vector<double>& data, int n) {
  std::pair<solve::DenseMatrix, solve::DenseVector> s{solve::DenseMatrix(n, n),
                                                      solve::DenseVector(n)};
  std::memcpy(s.first.Data(), data.data(), sizeof(double) * n * n);
  std::memcpy(s.second.Data(), data.data() + static_cast<std::size_t>(n) * n, sizeof(double) * n);
  return s;
}

void BM_Oracle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> data = RandomMatrix(n, n);
  for (auto _ : state) {
    auto [a, b] = SystemOf(data, n);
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
  if (threads != 1) {
    state.counters["vs_1thread"] = kernelSeconds[{n, 1, path}] / kernel;
    // The same ratio for a loop that only computes: the most threads can give here.
    if (fmasPerSecond.count(1) && fmasPerSecond.count(threads))
      state.counters["machine_x"] = fmasPerSecond[threads] / fmasPerSecond[1];
  }
}

std::map<int, double> verdictSeconds;  // threads, at n = 4000
std::map<int, double> runSeconds;      // threads, a whole run at n = 4000

std::string TempPath(const std::string& name);

// What the accuracy verdict adds to a run: the solve as the pipeline does it
// (elimination keeping the factors, back substitution, residual), then the
// verdict (norms, backward error, condition estimate), each at its best of
// the iterations. The share leaves out reading and writing the files, which
// a real run also spends, so it errs on the high side.
void BM_Verdict(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
  const std::vector<double> data = RandomMatrix(n, n);
  auto [a, b] = SystemOf(data, n);
  solve::SolveOptions options;
  options.threads = threads;
  double bestSolve = 1e300, bestVerdict = 1e300;
  solve::Accuracy acc;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::optional<solve::FactoredSolution> solved = solve::SolveSystemKeepingFactors(a, b, options);
    const solve::DenseVector r = solve::Subtract(solve::Multiply(a, solved->x, threads), b);
    benchmark::DoNotOptimize(solve::SquaredNorm(r));
    const double solveSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    acc = solve::AssessSolution(a, b, *solved, r, threads);
    const double verdictSeconds = Seconds(start);
    state.SetIterationTime(solveSeconds + verdictSeconds);
    bestSolve = std::min(bestSolve, solveSeconds);
    bestVerdict = std::min(bestVerdict, verdictSeconds);
  }
  verdictSeconds[threads] = bestVerdict;
  state.counters["solve_ms"] = bestSolve * 1e3;
  state.counters["verdict_ms"] = bestVerdict * 1e3;
  state.counters["verdict_share"] = bestVerdict / bestSolve;
  state.SetLabel(std::string("verdict ") + std::string(solve::VerdictName(acc.verdict)) +
                 ", target share <= 0.05");
}

// A whole Solve run at n = 4000 (read both files, solve, judge, write), its
// best of the iterations, and the verdict's share of the run without it, the
// verdict time taken from the Verdict row with as many threads.
void BM_RunWithVerdict(benchmark::State& state) {
  const int n = 4000, threads = static_cast<int>(state.range(0));
  const std::string matrix = TempPath("run_matrix.dat"), column = TempPath("run_column.dat"),
                    solution = TempPath("run_solution.dat");
  static bool written = false;
  if (!written) {
    written = true;
    const std::vector<double> data = RandomMatrix(n, n);
    std::FILE* m = std::fopen(matrix.c_str(), "w");
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) * n; ++i)
      std::fprintf(m, (i + 1) % n == 0 ? "%.17g\n" : "%.17g ", data[i]);
    std::fclose(m);
    std::FILE* c = std::fopen(column.c_str(), "w");
    for (int i = 0; i < n; ++i)
      std::fprintf(c, "%.17g\n", data[static_cast<std::size_t>(n) * n + i]);
    std::fclose(c);
  }
  solve::RunOptions options;
  options.threads = threads;
  double best = 1e300;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const solve::RunOutcome outcome = solve::RunPipeline(n, matrix, column, solution, options);
    const double s = Seconds(start);
    if (!outcome.status.ok) state.SkipWithError(outcome.status.message.c_str());
    state.SetIterationTime(s);
    best = std::min(best, s);
  }
  state.counters["run_ms"] = best * 1e3;
  runSeconds[threads] = best;
  state.counters["verdict_share"] = verdictSeconds[threads] / (best - verdictSeconds[threads]);
  state.SetLabel("verdict time from the Verdict row; target share <= 0.05");
}

// What the verdict adds to a run as the run does it, from the copy to the
// residual: a plain copy, the elimination and SubstituteAndJudge (the
// estimate and the norms beside the back substitution, then the residual). Each iteration
// times the same steps without the verdict (a plain parallel copy, back
// substitution, residual) and then with it, the elimination between them
// left out; the best of each gives the verdict's time, and its share of the
// RunWithVerdict row's whole run without it.
void BM_VerdictInRun(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
  const std::vector<double> data = RandomMatrix(n, n);
  auto [a, b] = SystemOf(data, n);
  solve::SolveOptions options;
  options.threads = threads;
  double bestWith = 1e300, bestWithout = 1e300;
  solve::Accuracy acc;
  for (auto _ : state) {
    // The elimination itself is the same work in both and left out of the
    // times, which keeps its noise out of the difference.
    auto start = std::chrono::steady_clock::now();
    double without = 0.0;
    {
      solve::DenseMatrix copy(n, n, solve::DenseMatrix::Unset{});
      solve::CopyEntries(a, copy, threads);
      without += Seconds(start);
      std::optional<solve::Elimination> e =
          solve::EliminateKeepingFactors(std::move(copy), solve::DenseVector(b), options);
      start = std::chrono::steady_clock::now();
      solve::DenseVector x(n);
      solve::BackSubstitute(e->lu, e->b, x);
      const solve::DenseVector r = solve::Subtract(solve::Multiply(a, x, threads), b);
      benchmark::DoNotOptimize(solve::SquaredNorm(r));
      without += Seconds(start);
    }
    start = std::chrono::steady_clock::now();
    double with = 0.0;
    {
      // As a run does it: a plain copy, the norms beside the back substitution.
      solve::DenseMatrix copy(n, n, solve::DenseMatrix::Unset{});
      solve::CopyEntries(a, copy, threads);
      with += Seconds(start);
      std::optional<solve::Elimination> e =
          solve::EliminateKeepingFactors(std::move(copy), solve::DenseVector(b), options);
      start = std::chrono::steady_clock::now();
      const solve::JudgedSolution judged = solve::SubstituteAndJudge(a, b, *e, threads);
      benchmark::DoNotOptimize(solve::SquaredNorm(judged.residual));
      acc = judged.accuracy;
      with += Seconds(start);
    }
    state.SetIterationTime(with);
    bestWith = std::min(bestWith, with);
    bestWithout = std::min(bestWithout, without);
  }
  const double verdict = bestWith - bestWithout;
  state.counters["steps_without_ms"] = bestWithout * 1e3;
  state.counters["steps_with_ms"] = bestWith * 1e3;
  state.counters["verdict_ms"] = verdict * 1e3;
  if (runSeconds.count(threads))
    state.counters["run_share"] = verdict / (runSeconds[threads] - verdict);
  state.SetLabel(std::string("verdict ") + std::string(solve::VerdictName(acc.verdict)) +
                 ", run_share against RunWithVerdict's run, target <= 0.05");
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

// Matrix files of n = 3200 (10.24 million numbers, 70 to 250 MB) in the forms
// users bring: the shortest round trip or every digit (%.17g, numpy's %.18e),
// Solve's own %.15g, fixed %.6f, integers, and a mix of all of them with
// other exponents, signs, tabs and CR LF. Each is read by ReadSystem, and on
// one thread also by a plain loop of std::from_chars and of fast_float over
// the file in memory; a plain parallel memchr pass over the same bytes is the
// bound the memory gives.
constexpr int kFileN = 3200;
struct FileForm {
  const char* name;
  const char* format;  // nullptr: the mix
};
constexpr FileForm kForms[] = {{"g17", "%.17g"}, {"e18", "%.18e"}, {"g15", "%.15g"},
                               {"f6", "%.6f"},   {"int", "%.0f"},  {"mixed", nullptr}};
// Named by the process, so that two benchmark runs on one machine do not
// write or remove each other's files.
std::string TempPath(const std::string& name) {
  return "/tmp/solve_bench_" + std::to_string(::getpid()) + "_" + name;
}
std::string MatrixPath(int form) {
  return TempPath(std::string("matrix_") + kForms[form].name + ".dat");
}
const std::string kColumnPath = TempPath("column.dat");

void WriteInputFiles(int form) {
  static std::map<int, bool> written;
  if (written[form]) return;
  written[form] = true;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  const char* const mix[] = {"%.17g", "%.18e", "%.15g", "%.6f", "%.0f", "%+.12E", "%g"};
  std::FILE* m = std::fopen(MatrixPath(form).c_str(), "w");
  for (long i = 0; i < static_cast<long>(kFileN) * kFileN; ++i) {
    double v = value(rng);
    const char* format = kForms[form].format;
    if (format == nullptr) {
      format = mix[rng() % std::size(mix)];
      v = std::ldexp(v, static_cast<int>(rng() % 60) - 30);
    } else if (std::string(format) == "%.0f") {
      v *= 1e3;  // integers of up to seven digits
    }
    std::fprintf(m, format, v);
    std::fputs((i + 1) % kFileN == 0 ? "\r\n" : format == mix[5] ? "\t" : " ", m);
  }
  std::fclose(m);
  std::FILE* c = std::fopen(kColumnPath.c_str(), "w");
  for (int i = 0; i < kFileN; ++i) std::fprintf(c, "%.17g\n", value(rng));
  std::fclose(c);
}

std::string FileText(int form) {
  WriteInputFiles(form);
  std::FILE* m = std::fopen(MatrixPath(form).c_str(), "rb");
  if (m == nullptr) return "";
  std::fseek(m, 0, SEEK_END);
  std::string text(static_cast<std::size_t>(std::ftell(m)), '\0');
  std::fseek(m, 0, SEEK_SET);
  if (std::fread(text.data(), 1, text.size(), m) != text.size()) text.clear();
  std::fclose(m);
  return text;
}

// Reading rates measured in this run, for the ratio rows: form, threads.
std::map<std::pair<int, int>, double> readRate, memchrRate;

void BM_ReadFile(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0)), form = static_cast<int>(state.range(1));
  WriteInputFiles(form);
  solve::DenseMatrix a(kFileN, kFileN);
  solve::DenseVector b(kFileN);
  const double bytes = static_cast<double>(std::filesystem::file_size(MatrixPath(form)));
  double best = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const solve::Status read =
        solve::ReadSystem(kFileN, MatrixPath(form), kColumnPath, a, b, {}, threads);
    best = std::max(best, bytes / Seconds(start));
    if (!read.ok) state.SkipWithError(read.message.c_str());
  }
  readRate[{form, threads}] = best;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.SetLabel(kForms[form].name);
}

// path 0: std::from_chars, 1: fast_float, both over the file in memory.
void BM_PlainParseLoop(benchmark::State& state) {
  const int form = static_cast<int>(state.range(0)), path = static_cast<int>(state.range(1));
  const std::string text = FileText(form);
  std::vector<double> out(static_cast<std::size_t>(kFileN) * kFileN);
  for (auto _ : state) {
    const char* p = text.data();
    const char* end = p + text.size();
    std::size_t count = 0;
    while (count < out.size()) {
      while (p < end && solve::IsNumberSpace(*p)) ++p;
      if (*p == '+') ++p;  // neither takes a leading '+'
      const char* next = path == 0 ? std::from_chars(p, end, out[count]).ptr
                                   : fast_float::from_chars(p, end, out[count]).ptr;
      if (next == p) break;
      p = next;
      ++count;
    }
    if (count != out.size()) state.SkipWithError("the plain loop stopped early");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetLabel(std::string(kForms[form].name) +
                 (path == 0 ? ", std::from_chars" : ", fast_float"));
}

// A byte that never occurs, searched for by each thread in its slice.
void BM_ParallelMemchr(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0)), form = static_cast<int>(state.range(1));
  const std::string text = FileText(form);
  double best = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::jthread> team;
    for (int t = 0; t < threads; ++t)
      team.emplace_back([&, t] {
        const std::size_t first = text.size() * t / threads, last = text.size() * (t + 1) / threads;
        benchmark::DoNotOptimize(std::memchr(text.data() + first, '#', last - first));
      });
    team.clear();
    best = std::max(best, static_cast<double>(text.size()) / Seconds(start));
  }
  memchrRate[{form, threads}] = best;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetLabel(kForms[form].name);
}

// No timing of its own: the best reading rate of a form against the targets
// (0.8 GB/s on one thread, 6 GB/s on all) and against 80% of the memchr pass.
void BM_ReadRatios(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0)), form = static_cast<int>(state.range(1));
  for (auto _ : state) state.SetIterationTime(1e-9);
  const double rate = readRate[{form, threads}], memchr = memchrRate[{form, threads}];
  state.counters["read_GBps"] = rate / 1e9;
  state.counters["vs_target"] = rate / (threads == 1 ? 0.8e9 : 6e9);
  state.counters["memchr_GBps"] = memchr / 1e9;
  state.counters["vs_80pc_memchr"] = rate / (0.8 * memchr);
  state.SetLabel(kForms[form].name);
}

void BM_WriteFile(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const std::vector<double> x = RandomMatrix(kFileN, 3);  // 10 million values
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = solve::SolutionText(x.data(), x.size(), threads);
    std::FILE* f = std::fopen(TempPath("solution.dat").c_str(), "wb");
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
    benchmark::RegisterBenchmark("FmaRate", BM_FmaRate)
        ->Arg(t)
        ->UseManualTime()
        ->Iterations(3)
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
  for (int t : {1, kAll})
    benchmark::RegisterBenchmark("Verdict", BM_Verdict)
        ->Args({4000, t})
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  for (int t : {1, kAll})
    benchmark::RegisterBenchmark("RunWithVerdict", BM_RunWithVerdict)
        ->Arg(t)
        ->UseManualTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
  for (int t : {1, kAll})
    benchmark::RegisterBenchmark("VerdictInRun", BM_VerdictInRun)
        ->Args({4000, t})
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReciprocalCheck", BM_ReciprocalCheck)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  for (int form = 0; form < static_cast<int>(std::size(kForms)); ++form) {
    for (int t : {1, kAll}) {
      benchmark::RegisterBenchmark("ReadMatrixFile", BM_ReadFile)
          ->Args({t, form})
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark("ParallelMemchr", BM_ParallelMemchr)
          ->Args({t, form})
          ->Iterations(5)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    for (int path : {0, 1})
      benchmark::RegisterBenchmark("PlainParseLoop", BM_PlainParseLoop)
          ->Args({form, path})
          ->Iterations(2)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    for (int t : {1, kAll})
      benchmark::RegisterBenchmark("ReadRatios", BM_ReadRatios)
          ->Args({t, form})
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  }
  for (int t : {1, kAll})
    benchmark::RegisterBenchmark("WriteSolution200MB", BM_WriteFile)
        ->Arg(t)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

// The machine the figures come from, at the top of the output: the CPU
// model, its hardware threads and the code paths this run takes.
void DescribeMachine() {
  std::string model = "unknown";
  std::FILE* info = std::fopen("/proc/cpuinfo", "r");
  char line[512];
  while (info != nullptr && std::fgets(line, sizeof line, info) != nullptr) {
    const std::string text = line;
    if (text.rfind("model name", 0) != 0) continue;
    const std::size_t colon = text.find(':');
    model = text.substr(colon + 2, text.size() - colon - 3);
    break;
  }
  if (info != nullptr) std::fclose(info);
  benchmark::AddCustomContext("cpu_model", model);
  benchmark::AddCustomContext("hardware_threads", std::to_string(kAll));
  benchmark::AddCustomContext("kernel_path", solve::HasAvx2Fma()
                                                 ? "AVX2+FMA (reciprocal beside vdivpd)"
                                                 : "portable (plain division)");
  benchmark::AddCustomContext("reader_path", __builtin_cpu_supports("avx2")
                                                 ? "AVX2 block paths, fast_float rounding"
                                                 : "portable, fast_float rounding");
}

int main(int argc, char** argv) {
  DescribeMachine();
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int form = 0; form < static_cast<int>(std::size(kForms)); ++form)
    std::remove(MatrixPath(form).c_str());
  std::remove(kColumnPath.c_str());
  std::remove(TempPath("solution.dat").c_str());
  for (const char* name : {"run_matrix.dat", "run_column.dat", "run_solution.dat"})
    std::remove(TempPath(name).c_str());
  return 0;
}
