#include "solve/core/pipeline.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstddef>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <utility>

#include "solve/core/base/thread_team.h"
#include "solve/core/kernel/accuracy.h"
#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"
#include "solve/core/kernel/eliminate.h"
#include "solve/core/kernel/residual.h"
#include "solve/core/numbers/number_format.h"
#include "solve/core/numbers/solution_writer.h"
#include "solve/core/numbers/system_reader.h"
#include "solve/core/replace_file.h"

namespace solve {
namespace {

RunOutcome Failed(std::string error) {
  return {Status::Error(std::move(error))};
}

RunOutcome Cancelled() {
  return {Status::Cancelled()};
}

// The reading's and the elimination's buffers, freed by now, keep their pages
// in the allocator's heaps (megabytes of small pages): handed back while the
// estimate finishes, they no longer wait for the process's exit (or the next
// run) to be released, which took a millisecond or two at its end.
void ReleaseFreedMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

RunOutcome RunSteps(int n, const std::string& matrixFile, const std::string& columnFile,
                    const std::string& solutionFile, const RunOptions& options) {
  // Outside the range the allocation sizes are not meant for; refuse rather
  // than trust every caller.
  if (n < 0 || n > kMaxDimension) {
    return Failed("the dimension " + std::to_string(n) + " is not a whole number from 0 to " +
                  std::to_string(kMaxDimension));
  }
  const auto report = [&options](Stage stage, double fraction) {
    return !options.progress || options.progress(stage, fraction);
  };
  RunTimings timings;
  double mark = 0.0;
  // The time since the last lap, into one phase.
  const auto lap = [&options, &mark](double& phase) {
    if (!options.clock) return;
    const double now = options.clock();
    phase += now - mark;
    mark = now;
  };

  if (!report(Stage::kReading, 0.0)) return Cancelled();
  // Every entry is read, or the run fails: no need to fill it first. The
  // copy that the elimination works on is made now too, so that the pages of
  // both are backed by the system before the reading and the copying, whose
  // members would otherwise stall on faults near each other.
  DenseMatrix a(n, n, DenseMatrix::Unset{});
  DenseMatrix work(n, n, DenseMatrix::Unset{});
  if (options.clock) mark = options.clock();
  TouchPages({&a, &work}, options.threads);
  lap(timings.readMatrix);
  DenseVector b(n);
  const ReadProgress readProgress = [&report](double f) { return report(Stage::kReading, f); };
  ReadTimes readTimes;
  ReadSystemOptions readOptions;
  readOptions.threads = options.threads;
  readOptions.clock = options.clock;
  readOptions.times = &readTimes;
  readOptions.open = options.openInput;
  Status read = ReadSystem(n, matrixFile, columnFile, a, b, readProgress, readOptions);
  if (!read.ok) return {std::move(read)};
  timings.readMatrix += readTimes.matrix;
  timings.readColumn = readTimes.column;
  if (!report(Stage::kReading, 1.0)) return Cancelled();

  if (!report(Stage::kEliminating, 0.0)) return Cancelled();
  SolveOptions solveOptions;
  solveOptions.threads = options.threads;
  // The end of the stage is reported below, once the residual is known too.
  solveOptions.progress = [&report](double f) {
    return f >= 1.0 || report(Stage::kEliminating, f);
  };
  if (options.clock) mark = options.clock();
  // The elimination works on a copy; the verdict's norms come later, beside
  // the back substitution.
  CopyEntries(a, work, options.threads);
  std::optional<Elimination> eliminated =
      EliminateKeepingFactors(std::move(work), DenseVector(b), solveOptions);
  if (!eliminated) return Cancelled();
  lap(timings.eliminate);
  // The condition estimate runs beside the back substitution and the
  // residual; the verdict is worked out from the residual, so its time counts
  // there: the phases then add up to the run. In larger runs the solution's
  // text then goes to a temporary file beside the old one on a thread of its
  // own (its sync takes milliseconds); it replaces the old file only once
  // the run has succeeded, and is removed otherwise.
  const bool early =
      !options.writeSolution && n >= kBesideFrom && ResolveThreadCount(options.threads) >= 2;
  FileReplacement replacement;
  Status prepared;
  std::string text;
  std::optional<JudgedSolution> judged;
  const auto judge = [&](const std::function<void()>& handOver) {
    judged.emplace(
        SubstituteAndJudge(a, b, *eliminated, options.threads, [&](const DenseVector& x) {
          lap(timings.backSubstitute);
          if (!handOver) return;
          text = SolutionText(x.Data(), static_cast<std::size_t>(x.Length()), 1);
          handOver();
        }));
  };
  // After the verdict: the progress calls, then the old file replaced; in
  // larger runs the other thread meanwhile frees the factors and the matrix,
  // whose unmapping takes a few tenths of a millisecond each.
  bool cancelled = false;
  Status written;
  const auto finish = [&] {
    lap(timings.residual);
    if (!early) eliminated.reset();  // the factors are done with
    cancelled = !report(Stage::kEliminating, 1.0) || !report(Stage::kWriting, 0.0);
    if (cancelled) return;
    if (options.clock) mark = options.clock();
    if (early) {
      written = prepared.ok ? replacement.Commit() : prepared;
    } else {
      const DenseVector& x = judged->x;
      text = SolutionText(x.Data(), static_cast<std::size_t>(x.Length()), options.threads);
      written =
          options.writeSolution ? options.writeSolution(text) : ReplaceFile(solutionFile, text);
    }
  };
  if (early) {
    ThreadTeam team(2);
    team.Run([&](int member) {
      if (member == 0) {
        judge([&team] { team.Sync(); });
        team.Sync();  // the verdict is known
        finish();
      } else {
        team.Sync();  // the text is there
        prepared = replacement.Prepare(solutionFile, text);
        ReleaseFreedMemory();
        team.Sync();
        eliminated.reset();
        DenseMatrix done(std::move(a));
      }
    });
  } else {
    judge({});
    finish();
  }
  if (cancelled) return Cancelled();
  if (!written.ok) {
    return Failed("cannot write solution file \"" + solutionFile + "\": " + written.message);
  }
  lap(timings.write);
  report(Stage::kWriting, 1.0);

  return {Status::Ok(), static_cast<float>(SquaredNorm(judged->residual)), timings,
          judged->accuracy};
}

}  // namespace

RunOutcome RunPipeline(int n, const std::string& matrixFile, const std::string& columnFile,
                       const std::string& solutionFile, const RunOptions& options) {
  try {
    return RunSteps(n, matrixFile, columnFile, solutionFile, options);
  } catch (const std::bad_alloc&) {
    throw;  // each front end has its own out-of-memory message
  } catch (const std::exception& e) {
    // A thread that could not be started, and anything else the steps throw;
    // the solution file is replaced only as the last step, so it is intact
    // (a temporary file already written is removed on the way out).
    return Failed(e.what());
  }
}

}  // namespace solve
