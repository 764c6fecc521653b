#include "solve/core/numbers/system_reader.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace solve
