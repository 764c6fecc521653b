#include "solve/core/numbers/system_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "solve/core/testing/fifo_feeder.h"
#include "solve/core/testing/temp_dir.h"

namespace solve {
namespace {

// A stop asked for by the progress callback is a cancelled Status on both
// reading paths, never an error with an empty text; a fault met before the
// first report stays an error.
TEST(ReadSystemTest, AStopFromProgressIsCancelledNotAnError) {
  constexpr int n = 300;
  std::string clean, faulty, column;
  for (int i = 0; i < n * n; ++i) clean += i % (n + 1) == 0 ? "1 " : "0 ";
  faulty = clean;
  faulty.replace(faulty.size() - 2, 1, "x");  // the last number: the sequential path runs
  for (int i = 0; i < n; ++i) column += "1\n";
  const struct {
    const char* name;
    const std::string& matrix;
    int stopAtCall;  // the progress call that says stop; -1: never
    bool ok, cancelled;
  } cases[] = {
      {"clean input, stopped at once", clean, 0, false, true},
      {"clean input, stopped half way", clean, 50, false, true},
      {"faulty input, stopped before the fault", faulty, 10, false, true},
      {"faulty input, not stopped", faulty, -1, false, false},
      {"clean input, not stopped", clean, -1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    DenseMatrix a(n, n);
    DenseVector b(n);
    int calls = 0;
    const ReadProgress progress = [&](double) { return calls++ != c.stopAtCall; };
    const Status s =
        ReadSystem(n, dir.Write("m.dat", c.matrix), dir.Write("s.dat", column), a, b, progress, 2);
    EXPECT_EQ(s.ok, c.ok) << s.message;
    EXPECT_EQ(s.cancelled, c.cancelled) << s.message;
    EXPECT_EQ(s.message.empty(), c.ok);
  }
}

// Each input is read through the descriptor opened first: a file renamed
// over its name later, once it is open or while the matrix is read in
// parallel (before the sequential rules start over), is never read.
TEST(ReadSystemTest, AFileRenamedOverAnInputIsNotRead) {
  constexpr int n = 100;
  std::string clean, faulty, column, other, otherColumn;
  for (int i = 0; i < n * n; ++i) {
    clean += i % (n + 1) == 0 ? "1 " : "0 ";
    other += "2 ";
  }
  faulty = clean;
  faulty.replace(faulty.size() - 2, 1, "x");  // the last number: the sequential path runs
  for (int i = 0; i < n; ++i) {
    column += "1\n";
    otherColumn += "7\n";
  }
  enum class Swap { kOnceOpened, kWhileReading };
  const struct {
    const char* name;
    const std::string& matrix;
    Swap when;
  } cases[] = {
      {"clean matrix, swapped once open", clean, Swap::kOnceOpened},
      {"faulty matrix, swapped once open", faulty, Swap::kOnceOpened},
      {"faulty matrix, swapped while read in parallel", faulty, Swap::kWhileReading},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    const std::string m = dir.Write("m.dat", c.matrix), v = dir.Write("s.dat", column);
    const std::string otherM = dir.Write("other-m.dat", other);
    const std::string otherV = dir.Write("other-s.dat", otherColumn);
    DenseMatrix wantA(n, n), a(n, n);
    DenseVector wantB(n), b(n);
    const Status want = ReadSystem(n, m, v, wantA, wantB, {}, 2);
    const auto swap = [&](const std::string& name) {
      ASSERT_EQ(std::rename((name == m ? otherM : otherV).c_str(), name.c_str()), 0);
    };
    ReadSystemOptions options;
    options.threads = 2;
    if (c.when == Swap::kOnceOpened) {
      options.open = [&](const std::string& name) {
        Result<std::unique_ptr<ByteSource>> opened = OpenFileSource(name);
        swap(name);
        return opened;
      };
    }
    bool swapped = false;
    const ReadProgress progress = [&](double) {
      if (c.when == Swap::kWhileReading && !swapped) {
        swap(m);
        swap(v);
        swapped = true;
      }
      return true;
    };
    const Status got = ReadSystem(n, m, v, a, b, progress, options);
    EXPECT_TRUE(c.when == Swap::kOnceOpened || swapped) << "nothing was swapped";
    EXPECT_EQ(got.ok, want.ok) << got.message;
    EXPECT_EQ(got.message, want.message);
    if (want.ok && got.ok) {
      EXPECT_EQ(std::memcmp(a.Data(), wantA.Data(), sizeof(double) * n * n), 0);
      EXPECT_EQ(std::memcmp(b.Data(), wantB.Data(), sizeof(double) * n), 0);
    }
  }
}

// Waits for `run` at most ten seconds; a reader stuck opening one of the
// FIFOs again is then let go, and the test fails.
Status WithTimeout(const std::function<Status()>& run,
                   const std::vector<std::unique_ptr<FifoFeeder>>& fifos) {
  std::future<Status> done = std::async(std::launch::async, run);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return done.get();
  ADD_FAILURE() << "the reading hung";
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    for (const auto& f : fifos) f->ReleaseReader();
  }
  return done.get();
}

// A pipe can be read only once: its numbers come from the descriptor opened
// first, in order, and a short pipe is blamed, not the other file.
TEST(ReadSystemTest, FifoInputsAreReadOnceInOrder) {
  const struct {
    const char* name;
    bool matrixFifo, columnFifo;
    std::string matrix, column;
    const char* blamed;  // the file the error names; null when the read succeeds
    const char* error;   // what the error says after the name
  } cases[] = {
      {"matrix from a FIFO", true, false, "2 1\n1 3\n", "3 5", nullptr, nullptr},
      {"column from a FIFO", false, true, "2 1 1 3", "3\n5\n", nullptr, nullptr},
      {"both from FIFOs", true, true, "2 1 1 3", "3 5", nullptr, nullptr},
      {"short matrix FIFO", true, false, "2 1 1", "3 5", "matrix file", "m.dat\": read 3 of 4"},
      {"short column FIFO", false, true, "2 1 1 3", "3", "column file", "s.dat\": read 1 of 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    std::vector<std::unique_ptr<FifoFeeder>> fifos;
    const auto input = [&](const char* name, bool fifo, const std::string& content) {
      if (!fifo) return dir.Write(name, content);
      fifos.push_back(std::make_unique<FifoFeeder>(dir.Path(name), content));
      return dir.Path(name);
    };
    const std::string m = input("m.dat", c.matrixFifo, c.matrix);
    const std::string v = input("s.dat", c.columnFifo, c.column);
    DenseMatrix a(2, 2);
    DenseVector b(2);
    const Status s = WithTimeout([&] { return ReadSystem(2, m, v, a, b, {}, 2); }, fifos);
    if (c.error == nullptr) {
      EXPECT_TRUE(s.ok) << s.message;
      EXPECT_EQ(a.Get(0, 0), 2);
      EXPECT_EQ(a.Get(0, 1), 1);
      EXPECT_EQ(a.Get(1, 0), 1);
      EXPECT_EQ(a.Get(1, 1), 3);
      EXPECT_EQ(b.Get(0), 3);
      EXPECT_EQ(b.Get(1), 5);
    } else {
      EXPECT_FALSE(s.ok);
      const std::string start = std::string(c.blamed) + " \"" + dir.root().string() + "/" + c.error;
      EXPECT_EQ(s.message.rfind(start, 0), 0u) << s.message;
    }
  }
}

}  // namespace
}  // namespace solve
