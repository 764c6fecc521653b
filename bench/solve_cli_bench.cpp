// solve_cli_bench: whole runs of the built solve-cli binary, as a user starts
// them, on generated systems whose numbers are written with every digit
// (%.17g), in a folder of this process's own under the system's temporary
// folder.
//
//   CliRun/2000        solve-cli 2000 on every hardware thread, best of 5:
//                      wall time from the start of the process to its end,
//                      the phases it prints with --timings, what lies outside
//                      them (start-up, allocation, exit) and its peak memory
//   PlainRun/2000      solve_plain (the plain algorithm: sequential rules,
//                      ForwardEliminateReference, BackSubstitute, one-thread
//                      residual, the same writing), one run
//   EndToEndRatio/2000 plain wall time / best solve-cli wall time, both from
//                      this run (target >= 80x); fails unless both wrote the
//                      same solution file and printed the same discrepancy
//   CliRun/10000       one solve-cli 10000 run, its wall time and peak memory
//                      (target <= 1.8 GB). Writing its 1.9 GB of input takes a
//                      few seconds more; --benchmark_filter=-/10000 skips it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Named by the process, so that two benchmark runs on one machine never
// write or remove each other's files.
const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("solve_cli_bench_" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

std::string InputPath(int n, const char* what) {
  return (Folder() / (std::string(what) + std::to_string(n) + ".dat")).string();
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Values in [-1000, 1000) as %.17g prints them (to_chars with a precision is
// printf's conversion), n to a line; each row from its own seed, so that the
// rows can be formatted in parallel and the file is the same every time.
void AppendRow(std::string& text, int n, int row) {
  std::mt19937_64 rng(0x5eed0000ULL + static_cast<unsigned>(row));
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  char number[40];
  for (int j = 0; j < n; ++j) {
    char* end =
        std::to_chars(number, number + sizeof number, value(rng), std::chars_format::general, 17)
            .ptr;
    *end++ = j + 1 < n ? ' ' : '\n';
    text.append(number, end);
  }
}

// The orders whose files are on disk now.
std::map<int, bool> written;

// The matrix file (rows 0 to n-1) and the column file (row n's first n
// values, one per line), written once per n until RemoveSystem(n).
void WriteSystem(int n) {
  if (written[n]) return;
  written[n] = true;
  std::FILE* m = std::fopen(InputPath(n, "matrix").c_str(), "wb");
  const int threads = std::max(1u, std::thread::hardware_concurrency());
  const int batch = threads * 16;
  std::vector<std::string> parts(static_cast<std::size_t>(batch));
  for (int first = 0; first < n; first += batch) {
    std::vector<std::jthread> team;
    for (int t = 0; t < threads; ++t) {
      team.emplace_back([&, t] {
        for (int k = t; k < batch; k += threads) {
          std::string& part = parts[static_cast<std::size_t>(k)];
          part.clear();
          if (first + k < n) AppendRow(part, n, first + k);
        }
      });
    }
    team.clear();
    for (const std::string& part : parts) std::fwrite(part.data(), 1, part.size(), m);
  }
  std::fclose(m);
  std::string column;
  AppendRow(column, n, n);
  std::replace(column.begin(), column.end(), ' ', '\n');
  std::FILE* c = std::fopen(InputPath(n, "column").c_str(), "wb");
  std::fwrite(column.data(), 1, column.size(), c);
  std::fclose(c);
}

// A repetition of the same row (--benchmark_repetitions) writes them again.
void RemoveSystem(int n) {
  for (const char* what : {"matrix", "column", "solution_cli", "solution_plain"})
    fs::remove(InputPath(n, what));
  written[n] = false;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Process {
  bool ok = false;  // started and exited with status 0
  double seconds = 0.0;
  long peakKilobytes = 0;  // the child's largest resident set
  std::string out, err;
};

// Runs `program args...` with its standard output and error in files of the
// folder, and waits for it; the time is from before the start to after the
// exit, so it holds everything a user waits for.
Process Run(const std::string& program, const std::vector<std::string>& args) {
  const std::string outPath = (Folder() / "stdout.txt").string();
  const std::string errPath = (Folder() / "stderr.txt").string();
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Process p;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    p.err = "cannot start " + program;
    return p;
  }
  int status = 0;
  rusage usage{};
  const pid_t waited = ::wait4(pid, &status, 0, &usage);
  p.seconds = Seconds(start);
  p.ok = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  p.peakKilobytes = usage.ru_maxrss;
  p.out = FileText(outPath);
  p.err = FileText(errPath);
  return p;
}

// The phases of a --timings line, in its order, or an empty list.
std::vector<double> Phases(const std::string& err) {
  std::vector<double> t(6);
  const std::size_t at = err.find("timings: ");
  if (at == std::string::npos ||
      std::sscanf(err.c_str() + at,
                  "timings: read matrix %lf s, read column %lf s, eliminate %lf s, "
                  "back-substitute %lf s, residual %lf s, write %lf s",
                  &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]) != 6)
    return {};
  return t;
}

// Figures kept for the ratio row: n -> best solve-cli run, plain run.
std::map<int, Process> bestCli, plainRun;

void BM_CliRun(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  WriteSystem(n);
  const std::string solution = InputPath(n, "solution_cli");
  Process best;
  best.seconds = 1e300;
  for (auto _ : state) {
    Process p = Run(SOLVE_CLI_PATH, {"--timings", std::to_string(n), InputPath(n, "matrix"),
                                     InputPath(n, "column"), solution});
    if (!p.ok) {
      state.SkipWithError(("solve-cli failed: " + p.err).c_str());
      return;
    }
    state.SetIterationTime(p.seconds);
    if (p.seconds < best.seconds) best = p;
  }
  const std::vector<double> phases = Phases(best.err);
  if (phases.empty()) {
    state.SkipWithError(("no timings line: " + best.err).c_str());
    return;
  }
  const char* const names[] = {"read_matrix_ms",     "read_column_ms", "eliminate_ms",
                               "back_substitute_ms", "residual_ms",    "write_ms"};
  double inside = 0.0;
  for (std::size_t k = 0; k < phases.size(); ++k) {
    state.counters[names[k]] = phases[k] * 1e3;
    inside += phases[k];
  }
  state.counters["wall_ms"] = best.seconds * 1e3;
  state.counters["outside_phases_ms"] = (best.seconds - inside) * 1e3;
  state.counters["peak_rss_MB"] = static_cast<double>(best.peakKilobytes) * 1024.0 / 1e6;
  if (n == 10000) {
    state.counters["vs_1.8GB"] = static_cast<double>(best.peakKilobytes) * 1024.0 / 1.8e9;
    state.SetLabel("all threads, target peak memory <= 1.8 GB");
    RemoveSystem(n);  // 1.9 GB of input
  } else {
    state.SetLabel("all threads");
  }
  best.out += FileText(solution);
  bestCli[n] = best;
}

void BM_PlainRun(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  WriteSystem(n);
  const std::string solution = InputPath(n, "solution_plain");
  for (auto _ : state) {
    Process p = Run(SOLVE_PLAIN_PATH,
                    {std::to_string(n), InputPath(n, "matrix"), InputPath(n, "column"), solution});
    if (!p.ok) {
      state.SkipWithError(("solve_plain failed: " + p.err).c_str());
      return;
    }
    state.SetIterationTime(p.seconds);
    state.counters["wall_ms"] = p.seconds * 1e3;
    state.counters["peak_rss_MB"] = static_cast<double>(p.peakKilobytes) * 1024.0 / 1e6;
    p.out += FileText(solution);
    plainRun[n] = p;
  }
}

// No timing of its own: the two runs above, side by side.
void BM_EndToEndRatio(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) state.SetIterationTime(1e-9);
  if (!bestCli.count(n) || !plainRun.count(n)) {
    state.SkipWithError("needs the CliRun and PlainRun rows of this n");
    return;
  }
  // The discrepancy line and the solution file of each, compared whole.
  if (bestCli[n].out != plainRun[n].out) {
    state.SkipWithError("solve-cli and the plain algorithm disagree");
    return;
  }
  state.counters["plain_x"] = plainRun[n].seconds / bestCli[n].seconds;
  state.SetLabel("same solution and discrepancy; target plain_x >= 80");
}

void Register() {
  benchmark::RegisterBenchmark("CliRun", BM_CliRun)
      ->Arg(2000)
      ->UseManualTime()
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PlainRun", BM_PlainRun)
      ->Arg(2000)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("EndToEndRatio", BM_EndToEndRatio)
      ->Arg(2000)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CliRun", BM_CliRun)
      ->Arg(10000)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::AddCustomContext("cpu_model", [] {
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);)
      if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return std::string("unknown");
  }());
  benchmark::AddCustomContext("hardware_threads",
                              std::to_string(std::thread::hardware_concurrency()));
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
  return 0;
}
