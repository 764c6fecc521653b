/*
 * Checks the exact text both progress writers put into a string stream. The bar reads its time
 * from a local variable, so the test crosses the delay without sleeping. Carriage returns and
 * padding are part of the expected text.
 */
#include "solve/cli/progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>

namespace solve {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(ProgressBarTest, DrawsOnlyAfterTheDelayAndOnlyOnChange) {
  steady_clock::time_point now{};
  std::ostringstream out;
  // Captured by reference, so later changes to now reach the bar; the constructor's own reading
  // sets the first drawing time to 1000 ms.
  ProgressBar bar(out, milliseconds(1000), [&now] { return now; });
  bar.Update(Stage::kReading, 0.5);
  bar.Finish();
  EXPECT_EQ(out.str(), "");  // a quick run draws nothing

  now += milliseconds(1500);
  bar.Update(Stage::kReading, 0.5);
  bar.Update(Stage::kReading, 0.504);  // still 50%
  EXPECT_EQ(out.str(), "\rreading     [####################....................]  50%");
  bar.Update(Stage::kEliminating, 1.0);
  // Unlike the first Finish, this one follows a drawn frame and so ends the line.
  bar.Finish();
  EXPECT_EQ(out.str(),
            "\rreading     [####################....................]  50%"
            "\reliminating [########################################] 100%\n");
}

TEST(StageLinesTest, OneLineAsEachStageBegins) {
  std::ostringstream out;
  StageLines lines(out);
  lines.Update(Stage::kReading, 0.0);
  lines.Update(Stage::kReading, 0.5);
  lines.Update(Stage::kReading, 1.0);
  EXPECT_EQ(out.str(), "reading\n");
  lines.Update(Stage::kEliminating, 0.0);
  lines.Update(Stage::kEliminating, 1.0);
  lines.Update(Stage::kWriting, 0.0);
  lines.Update(Stage::kWriting, 1.0);
  EXPECT_EQ(out.str(), "reading\neliminating\nwriting\n");
}

}  // namespace
}  // namespace solve
