#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "solve/core/base/thread_team.h"
#include "solve/core/kernel/accuracy.h"
#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/eliminate.h"
#include "solve/core/kernel/residual.h"
#include "solve/core/numbers/solution_writer.h"
#include "solve/core/pipeline.h"
#include "solve/core/testing/temp_dir.h"

namespace solve {
namespace {

int FileCount(const TestTempDir& dir) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.root()))
    ++count;
  return count;
}

// The files of an n x n system whose matrix has `diagonal` on its diagonal
// and zeros elsewhere, and whose column is all ones.
struct DiagonalFiles {
  std::string matrix, column;
};
DiagonalFiles DiagonalSystem(int n, const char* diagonal) {
  DiagonalFiles f;
  const std::string entry = std::string(diagonal) + " ";
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) f.matrix += i == j ? entry : "0 ";
    f.column += "1\n";
  }
  return f;
}

// Runs in a fresh folder with the given matrix and column files, if any.
struct FolderRun {
  TestTempDir dir;
  RunOutcome outcome;

  FolderRun(int n, const char* matrix, const char* column, RunOptions options = {}) {
    if (matrix) dir.Write("m.dat", matrix);
    if (column) dir.Write("s.dat", column);
    outcome =
        RunPipeline(n, dir.Path("m.dat"), dir.Path("s.dat"), dir.Path("solution.dat"), options);
  }
};

TEST(RunPipelineTest, GoodRuns) {
  const struct {
    const char* name;
    int n;
    const char* matrix;
    const char* column;
    const char* solution;
    const char* discrepancy;
  } cases[] = {
      {"2x2", 2, "2 1 1 3", "3 5", "0.8\r\n1.4\r\n", "0"},
      {"one number per line, CR LF", 2, "2\r\n1\r\n1\r\n3\r\n", "3\r\n5\r\n", "0.8\r\n1.4\r\n",
       "0"},
      {"text after the needed numbers is ignored", 2, "2 1 1 3 junk", "3 5 x,y", "0.8\r\n1.4\r\n",
       "0"},
      {"1x1", 1, "4", "2", "0.5\r\n", "0"},
      {"3x3 near-singular", 3, "1 2 3\n4 5 6\n7 8 10\n", "6 15 25\n",
       "1\r\n0.999999999999997\r\n1\r\n", "5.04871e-029"},
      {"zero last pivot", 2, "1 2 2 4", "1 1", "inf\r\n-inf\r\n", "nan"},
      {"all-zero matrix", 2, "0 0 0 0", "1 1", "nan\r\ninf\r\n", "nan"},
      {"n = 0 reads nothing from empty files", 0, "", "", "", "0"},
      {"n = 0 ignores what the files hold", 0, "x", "y", "", "0"},
      {"an exponent too long for any integer is still out of range", 2, "1 0 0 1",
       "1e9999999999999999999 1", "inf\r\n1\r\n", "nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FolderRun run(c.n, c.matrix, c.column);
    ASSERT_TRUE(run.outcome.status.ok) << run.outcome.status.message;
    EXPECT_FALSE(run.outcome.status.cancelled);
    EXPECT_EQ(run.dir.Read("solution.dat"), c.solution);
    EXPECT_EQ(FormatDiscrepancy(run.outcome.discrepancy), c.discrepancy);
  }
}

// The discrepancy is the squared residual of the written x against the
// system as read, rounded to float once.
TEST(RunPipelineTest, DiscrepancyIsTheResidualRoundedToFloat) {
  FolderRun run(3, "1 2 3 4 5 6 7 8 10", "6 15 25");
  ASSERT_TRUE(run.outcome.status.ok) << run.outcome.status.message;
  DenseMatrix a(3, 3);
  const double values[] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  for (int k = 0; k < 9; ++k) a.Set(k / 3, k % 3, values[k]);
  DenseVector b(3);
  b.Set(0, 6);
  b.Set(1, 15);
  b.Set(2, 25);
  const double residual = SquaredNorm(Subtract(Multiply(a, SolveSystem(a, b)), b));
  EXPECT_EQ(run.outcome.discrepancy, static_cast<float>(residual));
  EXPECT_NE(run.outcome.discrepancy, 0.0f);
}

TEST(RunPipelineTest, SolutionFileServesAsAColumnFileAndRerunsAreIdentical) {
  FolderRun first(2, "2 1 1 3", "3 5");
  ASSERT_TRUE(first.outcome.status.ok);
  const std::string written = first.dir.Read("solution.dat");
  RunOutcome second = RunPipeline(2, first.dir.Path("m.dat"), first.dir.Path("solution.dat"),
                                  first.dir.Path("again.dat"));
  ASSERT_TRUE(second.status.ok) << second.status.message;
  RunOutcome third = RunPipeline(2, first.dir.Path("m.dat"), first.dir.Path("s.dat"),
                                 first.dir.Path("solution.dat"));
  ASSERT_TRUE(third.status.ok) << third.status.message;
  EXPECT_EQ(first.dir.Read("solution.dat"), written);
}

// Each failure names the file and leaves an existing solution file alone;
// a missing input file is not created.
TEST(RunPipelineTest, FailuresNameTheFileAndWriteNothing) {
  const struct {
    const char* name;
    int n;
    const char* matrix;  // null: no such file
    const char* column;
    std::string error;  // {dir} stands for the run's folder
  } cases[] = {
      {"missing matrix file", 2, nullptr, "3 5",
       "cannot open matrix file \"{dir}/m.dat\": No such file or directory"},
      {"missing column file", 2, "2 1 1 3", nullptr,
       "cannot open column file \"{dir}/s.dat\": No such file or directory"},
      {"missing files with n = 0", 0, nullptr, nullptr,
       "cannot open matrix file \"{dir}/m.dat\": No such file or directory"},
      {"short matrix file", 2, "1 2", "5 6",
       "matrix file \"{dir}/m.dat\": read 2 of 4 numbers; stopped at line 1, column 4: the file "
       "ends there"},
      {"short column file", 2, "2 1 1 3", "3\r\n",
       "column file \"{dir}/s.dat\": read 1 of 2 numbers; stopped at line 2, column 1: the file "
       "ends there"},
      {"empty matrix file", 1, "", "1",
       "matrix file \"{dir}/m.dat\": read 0 of 1 number; stopped at line 1, column 1: the file "
       "ends there"},
      {"malformed number", 2, "2 1\r\n1 x", "3 5",
       "matrix file \"{dir}/m.dat\": read 3 of 4 numbers; stopped at line 2, column 3: \"x\" is "
       "not a number"},
      {"decimal comma", 2, "1,5 1 1 3", "3 5",
       "matrix file \"{dir}/m.dat\": read 1 of 4 numbers; stopped at line 1, column 2: \",5\" is "
       "not a number"},
      {"exponent with no digits", 2, "2 1 1 3", "3 5e",
       "column file \"{dir}/s.dat\": read 1 of 2 numbers; stopped at line 1, column 3: \"5e\" "
       "has no digits after its exponent letter"},
      {"28-character number", 1, "1.000000000000000000000000e1", "1",
       "matrix file \"{dir}/m.dat\": read 0 of 1 number; stopped at line 1, column 1: the "
       "number starting \"1.000000000000000000000000e1\" has 28 or more characters"},
      {"dimension above the range", 10001, "1", "1",
       "the dimension 10001 is not a whole number from 0 to 10000"},
      {"negative dimension", -1, "1", "1",
       "the dimension -1 is not a whole number from 0 to 10000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    if (c.matrix) dir.Write("m.dat", c.matrix);
    if (c.column) dir.Write("s.dat", c.column);
    dir.Write("solution.dat", "old\r\n");
    const RunOutcome outcome =
        RunPipeline(c.n, dir.Path("m.dat"), dir.Path("s.dat"), dir.Path("solution.dat"));
    std::string expected = c.error;
    for (std::size_t at; (at = expected.find("{dir}")) != std::string::npos;) {
      expected.replace(at, 5, dir.root().string());
    }
    EXPECT_FALSE(outcome.status.ok);
    EXPECT_FALSE(outcome.status.cancelled);
    EXPECT_EQ(outcome.status.message, expected);
    EXPECT_EQ(dir.Read("solution.dat"), "old\r\n");
    EXPECT_EQ(dir.Exists("m.dat"), c.matrix != nullptr);
    EXPECT_EQ(dir.Exists("s.dat"), c.column != nullptr);
  }
}

TEST(RunPipelineTest, UnwritableSolutionFileIsAnError) {
  TestTempDir dir;
  dir.Write("m.dat", "2 1 1 3");
  dir.Write("s.dat", "3 5");
  const std::string solution = dir.Path("no-such-folder/solution.dat");
  const RunOutcome outcome = RunPipeline(2, dir.Path("m.dat"), dir.Path("s.dat"), solution);
  EXPECT_FALSE(outcome.status.ok);
  EXPECT_EQ(outcome.status.message,
            "cannot write solution file \"" + solution + "\": No such file or directory");
}

// Wherever in the run a worker thread is refused, the run is an error that
// says so and the old solution file stays; with enough threads it succeeds.
// At n = 600 the new solution is already in a temporary file when the
// later starts are refused: it must go, and the old file stay.
TEST(RunPipelineTest, AThreadThatCannotStartIsAnErrorAndTheOldSolutionStays) {
  for (const int n : {8, 600}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const auto [matrix, column] = DiagonalSystem(n, "2");
    RunOptions options;
    options.threads = 4;
    int failed = 0;
    bool succeeded = false;
    for (int allowed = 0; allowed < 64 && !succeeded; ++allowed) {
      SCOPED_TRACE("starts allowed: " + std::to_string(allowed));
      TestTempDir dir;
      dir.Write("solution.dat", "old\r\n");
      RefuseThreadStarts refuse(allowed);
      const RunOutcome outcome =
          RunPipeline(n, dir.Write("m.dat", matrix), dir.Write("s.dat", column),
                      dir.Path("solution.dat"), options);
      succeeded = outcome.status.ok;
      if (succeeded) {
        std::string solution;
        for (int i = 0; i < n; ++i) solution += "0.5\r\n";
        EXPECT_EQ(dir.Read("solution.dat"), solution);
      } else {
        ++failed;
        EXPECT_FALSE(outcome.status.cancelled);
        EXPECT_EQ(outcome.status.message.rfind("cannot start a thread: ", 0), 0u)
            << outcome.status.message;
        EXPECT_EQ(dir.Read("solution.dat"), "old\r\n");
      }
      EXPECT_EQ(FileCount(dir), 3);  // the inputs and the solution, no temporary
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failed, 0);
  }
}

TEST(RunPipelineTest, ReportsEachStageAndCancelsAtAnyOfThem) {
  using Call = std::pair<Stage, double>;
  // Two rows: reading reports after the first and at its end.
  const std::vector<Call> expected = {{Stage::kReading, 0},     {Stage::kReading, 0.5},
                                      {Stage::kReading, 1},     {Stage::kEliminating, 0},
                                      {Stage::kEliminating, 1}, {Stage::kWriting, 0},
                                      {Stage::kWriting, 1}};
  std::vector<Call> calls;
  RunOptions record;
  record.progress = [&calls](Stage s, double f) {
    calls.emplace_back(s, f);
    return true;
  };
  FolderRun run(2, "2 1 1 3", "3 5", record);
  ASSERT_TRUE(run.outcome.status.ok) << run.outcome.status.message;
  EXPECT_EQ(calls, expected);

  // Saying stop at any call before the file is in place writes nothing.
  for (std::size_t stopAt = 0; stopAt + 1 < expected.size(); ++stopAt) {
    SCOPED_TRACE(stopAt);
    std::size_t seen = 0;
    RunOptions cancel;
    cancel.progress = [&seen, stopAt](Stage, double) { return seen++ < stopAt; };
    FolderRun cancelled(2, "2 1 1 3", "3 5", cancel);
    EXPECT_FALSE(cancelled.outcome.status.ok);
    EXPECT_TRUE(cancelled.outcome.status.cancelled);
    EXPECT_FALSE(cancelled.dir.Exists("solution.dat"));
  }
}

// From n = 512 on, the new solution is written to a temporary file beside
// the old one while the residual is worked out. Stopping at any report from
// there on, or a folder that cannot be written, must leave the old file as
// it was and no temporary behind, as in small runs.
TEST(RunPipelineTest, LargeRunsStoppedOrUnwritableKeepTheOldSolution) {
  constexpr int n = 600;
  const auto [matrix, column] = DiagonalSystem(n, "2");
  RunOptions options;
  options.threads = 4;
  std::vector<Stage> stages;
  options.progress = [&stages](Stage s, double) {
    stages.push_back(s);
    return true;
  };
  FolderRun whole(n, matrix.c_str(), column.c_str(), options);
  ASSERT_TRUE(whole.outcome.status.ok) << whole.outcome.status.message;
  std::size_t firstEliminating = 0;
  while (firstEliminating < stages.size() && stages[firstEliminating] != Stage::kEliminating)
    ++firstEliminating;
  ASSERT_LT(firstEliminating + 3, stages.size());

  // The last report, the file in place, cannot stop the run any more.
  for (std::size_t stopAt = firstEliminating; stopAt + 1 < stages.size(); ++stopAt) {
    SCOPED_TRACE("stop at report " + std::to_string(stopAt));
    TestTempDir dir;
    dir.Write("solution.dat", "old\r\n");
    std::size_t seen = 0;
    options.progress = [&seen, stopAt](Stage, double) { return seen++ < stopAt; };
    const RunOutcome outcome =
        RunPipeline(n, dir.Write("m.dat", matrix), dir.Write("s.dat", column),
                    dir.Path("solution.dat"), options);
    EXPECT_TRUE(outcome.status.cancelled);
    EXPECT_EQ(dir.Read("solution.dat"), "old\r\n");
    EXPECT_EQ(FileCount(dir), 3);
  }

  options.progress = {};
  TestTempDir dir;
  const std::string solution = dir.Path("no-such-folder/solution.dat");
  const RunOutcome outcome =
      RunPipeline(n, dir.Write("m.dat", matrix), dir.Write("s.dat", column), solution, options);
  EXPECT_FALSE(outcome.status.ok);
  EXPECT_EQ(outcome.status.message,
            "cannot write solution file \"" + solution + "\": No such file or directory");
  EXPECT_EQ(FileCount(dir), 2);
}

TEST(RunPipelineTest, ReadingReportsAboutAHundredSteps) {
  const auto [matrix, column] = DiagonalSystem(300, "1");
  std::vector<double> fractions;
  RunOptions options;
  options.progress = [&fractions](Stage s, double f) {
    if (s == Stage::kReading) fractions.push_back(f);
    return true;
  };
  FolderRun run(300, matrix.c_str(), column.c_str(), options);
  ASSERT_TRUE(run.outcome.status.ok) << run.outcome.status.message;
  EXPECT_GT(fractions.size(), 50u);
  EXPECT_LT(fractions.size(), 200u);
  for (std::size_t k = 1; k < fractions.size(); ++k) EXPECT_GT(fractions[k], fractions[k - 1]);
  EXPECT_EQ(fractions.back(), 1.0);
}

// Large enough for every pass to share out its work, and for the condition
// estimate to run beside the back substitution: the solution, the
// discrepancy and every figure of the verdict are those of the plain
// composition (SolveSystemKeepingFactors, Multiply, AssessSolution) at any
// thread count; also with a zero column (singular) and an exchange, and for
// matrices on 2 MB pages, touched before the reading.
TEST(RunPipelineTest, LargeRunsGiveThePlainCompositionsFiguresAtAnyThreadCount) {
  const struct {
    int n;
    bool zeroColumn;
  } cases[] = {{600, false}, {600, true}, {1030, false}};
  for (const auto [n, zeroColumn] : cases) {
    SCOPED_TRACE(std::to_string(n) + (zeroColumn ? ", a zero column" : ", random, one exchange"));
    std::mt19937_64 rng(zeroColumn ? 2 : 1);
    std::uniform_real_distribution<double> value(-1e3, 1e3);
    DenseMatrix a(n, n);
    DenseVector b(n);
    std::string matrix, column;
    char text[40];
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const double v = (i == 0 && j == 0) || (zeroColumn && j == 5) ? 0.0 : value(rng);
        a.Set(i, j, v);
        std::snprintf(text, sizeof text, "%.17g ", v);
        matrix += text;
      }
      b.Set(i, value(rng));
      std::snprintf(text, sizeof text, "%.17g\n", b.Get(i));
      column += text;
    }
    std::optional<FactoredSolution> solved = SolveSystemKeepingFactors(a, b, SolveOptions{});
    const DenseVector residual = Subtract(Multiply(a, solved->x), b);
    const std::string solution = SolutionText(solved->x.Data(), n, 1);
    const float discrepancy = static_cast<float>(SquaredNorm(residual));
    const Accuracy expected = AssessSolution(a, b, *solved, residual, 1);
    EXPECT_EQ(expected.verdict == Verdict::kSingular, zeroColumn);
    for (int threads : {1, 2, 7}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      RunOptions options;
      options.threads = threads;
      FolderRun run(n, matrix.c_str(), column.c_str(), options);
      ASSERT_TRUE(run.outcome.status.ok) << run.outcome.status.message;
      EXPECT_EQ(run.dir.Read("solution.dat"), solution);
      EXPECT_EQ(std::memcmp(&run.outcome.discrepancy, &discrepancy, sizeof discrepancy), 0);
      const Accuracy& got = run.outcome.accuracy;
      EXPECT_EQ(std::memcmp(&got.backwardError, &expected.backwardError, sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(&got.conditionEstimate, &expected.conditionEstimate, sizeof(double)),
                0);
      EXPECT_EQ(std::memcmp(&got.forwardError, &expected.forwardError, sizeof(double)), 0);
      EXPECT_EQ(got.digits, expected.digits);
      EXPECT_EQ(VerdictName(got.verdict), VerdictName(expected.verdict));
    }
  }
}

}  // namespace
}  // namespace solve
