/*
 * Checks ParseCliArgs through three tables whose rows pair a list of arguments with the fields or
 * the error expected back. Each loop puts arguments of its row into the failure trace, so a
 * failing row can be told from the others. Error texts are compared whole, with the limits 10000
 * and 1024 written out, so a new wording or limit has to be entered here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solve/cli/cli_args.h"

namespace solve {
namespace {

using Action = CliArgs::Action;

// Rows that look alike fail at different steps: "+3" at the digits check, twenty nines in the
// conversion to int, "10001" at the limit. "007" passes as 7, since leading zeros are digits.
TEST(ParseCliArgsTest, Table) {
  const struct {
    std::vector<std::string> args;
    Action action;
    int dimension;
    const char* matrix;
    const char* column;
    const char* solution;
    const char* error;
  } cases[] = {
      {{}, Action::kRun, 3, "m.dat", "s.dat", "solution.dat", ""},
      {{"0"}, Action::kRun, 0, "m.dat", "s.dat", "solution.dat", ""},
      {{"10000", "a"}, Action::kRun, 10000, "a", "s.dat", "solution.dat", ""},
      {{"007", "a", "b"}, Action::kRun, 7, "a", "b", "solution.dat", ""},
      {{"2", "a", "b", "c"}, Action::kRun, 2, "a", "b", "c", ""},
      {{"--", "2", "-a", "--b"}, Action::kRun, 2, "-a", "--b", "solution.dat", ""},
      {{"--help"}, Action::kHelp, 3, "m.dat", "s.dat", "solution.dat", ""},
      {{"2", "a", "-h"}, Action::kHelp, 3, "m.dat", "s.dat", "solution.dat", ""},
      {{"2", "--version", "--bogus"}, Action::kVersion, 3, "m.dat", "s.dat", "solution.dat", ""},
      {{"10001"},
       Action::kUsageError,
       3,
       "",
       "",
       "",
       "the dimension \"10001\" is not a whole number from 0 to 10000"},
      {{"-1"},
       Action::kUsageError,
       3,
       "",
       "",
       "",
       "the dimension \"-1\" is not a whole number from 0 to 10000"},
      {{"abc"},
       Action::kUsageError,
       3,
       "",
       "",
       "",
       "the dimension \"abc\" is not a whole number from 0 to 10000"},
      {{""},
       Action::kUsageError,
       3,
       "",
       "",
       "",
       "the dimension \"\" is not a whole number from 0 to 10000"},
      {{"+3"},
       Action::kUsageError,
       3,
       "",
       "",
       "",
       "the dimension \"+3\" is not a whole number from 0 to 10000"},
      {{"2.0"},
       Action::kUsageError,
       3,
       "",
       "",
       "",
       "the dimension \"2.0\" is not a whole number from 0 to 10000"},
      {{"99999999999999999999"},
       Action::kUsageError,
       3,
       "",
       "",
       "",
       "the dimension \"99999999999999999999\" is not a whole number from 0 to 10000"},
      {{"1", "a", "b", "c", "d"},
       Action::kUsageError,
       3,
       "",
       "",
       "",
       "too many arguments: at most N, MATRIX, COLUMN and SOLUTION"},
      {{"--bogus"}, Action::kUsageError, 3, "", "", "", "unknown option --bogus"},
  };
  for (const auto& c : cases) {
    std::string joined;
    // The brackets keep word boundaries visible: one empty argument shows as "[]", while no
    // arguments at all show as nothing.
    for (const auto& a : c.args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    const CliArgs args = ParseCliArgs(c.args);
    EXPECT_EQ(args.action, c.action);
    EXPECT_EQ(args.error, c.error);
    // Only a run uses these fields, so the dimension and file columns of the help, version and
    // error rows are fillers that nothing compares.
    if (c.action == Action::kRun) {
      EXPECT_EQ(args.dimension, c.dimension);
      EXPECT_EQ(args.matrixFile, c.matrix);
      EXPECT_EQ(args.columnFile, c.column);
      EXPECT_EQ(args.solutionFile, c.solution);
    }
  }
}

// Covers both spellings of --threads and options placed before, between and after the positional
// words. In the last row "--" turns "--timings" into N, so the complaint is about the dimension.
TEST(ParseCliArgsTest, ThreadsAndProgressOptions) {
  const struct {
    std::vector<std::string> args;
    int threads;
    bool progress;
    const char* error;
    // The default lets rows leave this column out; it stays last because rows are filled by
    // position.
    bool timings = false;
  } cases[] = {
      {{"--threads", "4", "2"}, 4, false, ""},
      {{"--threads=15", "--progress"}, 15, true, ""},
      {{"2", "a", "--progress", "--threads", "1"}, 1, true, ""},
      {{"--threads"}, 0, false, "--threads needs a number"},
      {{"--threads", "0"}, 0, false, "the thread count \"0\" is not a whole number from 1 to 1024"},
      {{"--threads=-2"}, 0, false, "the thread count \"-2\" is not a whole number from 1 to 1024"},
      {{"--threads", "x"}, 0, false, "the thread count \"x\" is not a whole number from 1 to 1024"},
      {{"2", "--timings"}, 0, false, "", true},
      {{"--timings", "--progress"}, 0, true, "", true},
      {{"--", "--timings"},
       0,
       false,
       "the dimension \"--timings\" is not a whole number from 0 to 10000"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    const CliArgs args = ParseCliArgs(c.args);
    EXPECT_EQ(args.error, c.error);
    // An empty error text marks a row that must parse as a run. For the others only the text is
    // compared, not the thread count or the flags.
    if (*c.error == '\0') {
      EXPECT_EQ(args.action, Action::kRun);
      EXPECT_EQ(args.threads, c.threads);
      EXPECT_EQ(args.progress, c.progress);
      EXPECT_EQ(args.timings, c.timings);
    }
  }
}

// "--report=" with nothing after it is an error of its own, quoting an empty format, and does not
// fall back to the plain "--report".
TEST(ParseCliArgsTest, ReportOption) {
  using Report = CliArgs::Report;
  const struct {
    std::vector<std::string> args;
    Report report;
    const char* error;
  } cases[] = {
      {{"2"}, Report::kNone, ""},
      {{"--report", "2"}, Report::kText, ""},
      {{"2", "--report=json"}, Report::kJson, ""},
      {{"--report=xml"}, Report::kNone, "the report format \"xml\" is not json"},
      {{"--report="}, Report::kNone, "the report format \"\" is not json"},
  };
  for (const auto& c : cases) {
    // Only the first word goes into the trace, and front() needs one, so a row with no arguments
    // cannot be added to this table.
    SCOPED_TRACE(c.args.front());
    const CliArgs args = ParseCliArgs(c.args);
    EXPECT_EQ(args.error, c.error);
    // The expected action follows from the error column: any text there means a usage error.
    EXPECT_EQ(args.action, *c.error ? Action::kUsageError : Action::kRun);
    // Compared on error rows too, where kNone holds because the error result starts from the
    // defaults.
    EXPECT_EQ(args.report, c.report);
  }
}

}  // namespace
}  // namespace solve
