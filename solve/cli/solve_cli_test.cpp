// Runs the built solve-cli binary in a fresh folder and checks its exit
// status and both output streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "solve/cli/cli_main.h"
#include "solve/core/base/thread_team.h"
#include "solve/core/testing/fifo_feeder.h"
#include "solve/core/testing/temp_dir.h"

namespace solve {
namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// What standard input is made of: the program reads `text` from `skip` on.
struct StandardInput {
  enum class Kind { kPipe, kRegularFile, kSocket, kClosed } kind = Kind::kPipe;
  std::string text;
  // Bytes already taken by someone else, as a shell's `read` takes a line:
  // the file's offset starts here.
  std::size_t skip = 0;
};

// Ends of the connection standard input comes through: `ends[0]` for the
// program, `ends[1]` for the test to write into (none for a regular file).
bool Connect(const TestTempDir& dir, const StandardInput& input, int ends[2]) {
  switch (input.kind) {
    case StandardInput::Kind::kPipe:
      return ::pipe(ends) == 0;
    case StandardInput::Kind::kSocket:
      return ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0;
    case StandardInput::Kind::kClosed:
      return true;
    case StandardInput::Kind::kRegularFile:
      ends[0] = ::open(dir.Write(".stdin", input.text).c_str(), O_RDONLY);
      return ends[0] >= 0 && ::lseek(ends[0], static_cast<off_t>(input.skip), SEEK_SET) ==
                                 static_cast<off_t>(input.skip);
  }
  return false;
}

// With `input`, standard input delivers it and then ends.
Result RunBinary(const TestTempDir& dir, const std::vector<std::string>& args,
                 const StandardInput* input) {
  const std::string outPath = dir.Path(".stdout"), errPath = dir.Path(".stderr");
  int ends[2] = {-1, -1};
  if (input && !Connect(dir, *input, ends)) {
    ADD_FAILURE() << "no standard input";
    return {};
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.root().c_str()) != 0 || !std::freopen(outPath.c_str(), "w", stdout) ||
        !std::freopen(errPath.c_str(), "w", stderr)) {
      ::_exit(127);
    }
    if (input && input->kind == StandardInput::Kind::kClosed) {
      ::close(STDIN_FILENO);
    } else if (input && (::dup2(ends[0], STDIN_FILENO) < 0 || ::close(ends[0]) != 0 ||
                         (ends[1] >= 0 && ::close(ends[1]) != 0))) {
      ::_exit(127);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(SOLVE_CLI_PATH));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(SOLVE_CLI_PATH, argv.data());
    ::_exit(127);
  }
  if (input && ends[0] >= 0) {
    ::close(ends[0]);
    if (ends[1] >= 0) {
      // Small inputs only: they fit in the pipe even when the program reads none.
      const std::string rest = input->text.substr(input->skip);
      EXPECT_EQ(::write(ends[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
      ::close(ends[1]);
    }
  }
  Result result;
  int wstatus = 0;
  // A run that hangs is killed after half a minute and counts as failed.
  pid_t waited = 0;
  for (int tick = 0; pid > 0 && tick < 3000 && (waited = ::waitpid(pid, &wstatus, WNOHANG)) == 0;
       ++tick) {
    ::usleep(10000);
  }
  if (pid > 0 && waited == 0) {
    ADD_FAILURE() << "solve-cli did not finish";
    ::kill(pid, SIGKILL);
    waited = ::waitpid(pid, &wstatus, 0);
  }
  if (pid > 0 && waited == pid && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.out = dir.Read(".stdout");
  result.err = dir.Read(".stderr");
  return result;
}

// With `input`, standard input is a pipe that delivers it and then ends.
Result RunBinary(const TestTempDir& dir, const std::vector<std::string>& args,
                 const std::string* input = nullptr) {
  if (!input) return RunBinary(dir, args, static_cast<const StandardInput*>(nullptr));
  const StandardInput piped{StandardInput::Kind::kPipe, *input, 0};
  return RunBinary(dir, args, &piped);
}

struct CliCase {
  const char* name;
  std::vector<std::string> args;
  bool writeInputs;  // m.dat and s.dat holding the 3 x 3 system, a.dat and b.dat a 2 x 2
  int status;
  const char* out;
  const char* err;  // exact, or a prefix when errIsPrefix
  bool errIsPrefix = false;
  const char* solutionFile;  // checked when not null
  const char* solution = "";
};

TEST(SolveCliTest, ExitStatusAndOutput) {
  const CliCase cases[] = {
      {"defaults",
       {},
       true,
       0,
       "5.04871e-029\n",
       "",
       false,
       "solution.dat",
       "1\r\n0.999999999999997\r\n1\r\n"},
      {"all four arguments",
       {"2", "a.dat", "b.dat", "x.dat"},
       true,
       0,
       "0\n",
       "",
       false,
       "x.dat",
       "0.8\r\n1.4\r\n"},
      {"n = 0", {"0"}, true, 0, "0\n", "", false, "solution.dat", ""},
      {"missing matrix file",
       {},
       false,
       1,
       "",
       "solve-cli: cannot open matrix file \"m.dat\": No such file or directory\n",
       false,
       nullptr},
      {"short matrix file",
       {"4"},
       true,
       1,
       "",
       "solve-cli: matrix file \"m.dat\": read 9 of 16 numbers; stopped at line 4, column 1: the "
       "file ends there\n",
       false,
       nullptr},
      {"unwritable solution file",
       {"3", "m.dat", "s.dat", "no/such/x.dat"},
       true,
       1,
       "",
       "solve-cli: cannot write solution file \"no/such/x.dat\": No such file or directory\n",
       false,
       nullptr},
      {"dimension out of range",
       {"10001"},
       true,
       2,
       "",
       "solve-cli: the dimension \"10001\" is not a whole number from 0 to 10000\n"
       "Try 'solve-cli --help'.\n",
       false,
       nullptr},
      {"dimension not a number",
       {"three"},
       true,
       2,
       "",
       "solve-cli: the dimension \"three\" is not a whole number",
       true,
       nullptr},
      {"too many arguments",
       {"3", "a", "b", "c", "d"},
       true,
       2,
       "",
       "solve-cli: too many arguments",
       true,
       nullptr},
      {"unknown option",
       {"--fast"},
       true,
       2,
       "",
       "solve-cli: unknown option --fast",
       true,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    if (c.writeInputs) {
      dir.Write("m.dat", "1 2 3\n4 5 6\n7 8 10\n");
      dir.Write("s.dat", "6 15 25\n");
      dir.Write("a.dat", "2 1 1 3");
      dir.Write("b.dat", "3 5");
    }
    const Result r = RunBinary(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    if (c.errIsPrefix) {
      EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err) << r.err;
    } else {
      EXPECT_EQ(r.err, c.err);
    }
    if (c.solutionFile) {
      EXPECT_EQ(dir.Read(c.solutionFile), c.solution);
    }
    // Failures leave no solution file behind and create no input file.
    if (c.status != 0) {
      EXPECT_FALSE(dir.Exists("solution.dat"));
    }
    if (!c.writeInputs) {
      EXPECT_FALSE(dir.Exists("m.dat"));
    }
  }
}

// One line on standard error, every phase in its place with a time in
// seconds; the discrepancy on standard output as without the option. The
// sequential reader times its files too (a pipe as the column file).
TEST(SolveCliTest, TimingsGiveEachPhaseOnOneLine) {
  const std::regex line(
      "timings: read matrix (\\d+\\.\\d{3}) s, read column (\\d+\\.\\d{3}) s, eliminate "
      "(\\d+\\.\\d{3}) s, back-substitute (\\d+\\.\\d{3}) s, residual (\\d+\\.\\d{3}) s, "
      "write (\\d+\\.\\d{3}) s\n");
  for (bool sequential : {false, true}) {
    SCOPED_TRACE(sequential ? "sequential" : "parallel");
    TestTempDir dir;
    dir.Write("m.dat", "1 2 3\n4 5 6\n7 8 10\n");
    std::unique_ptr<FifoFeeder> feeder;
    if (sequential) {
      feeder = std::make_unique<FifoFeeder>(dir.Path("s.dat"), "6 15 25\n");
    } else {
      dir.Write("s.dat", "6 15 25\n");
    }
    const Result r = RunBinary(dir, {"3", "m.dat", "s.dat", "x.dat", "--timings"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "5.04871e-029\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.err, m, line)) << r.err;
    for (std::size_t phase = 1; phase < m.size(); ++phase)
      EXPECT_GE(std::stod(m[phase].str()), 0.0) << phase;
    EXPECT_EQ(dir.Read("x.dat"), "1\r\n0.999999999999997\r\n1\r\n");
  }
}

std::string Hilbert(int n) {
  std::string text;
  char number[32];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      std::snprintf(number, sizeof number, "%.17g ", 1.0 / (i + j + 1));
      text += number;
    }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The verdict of a run: the warning line, the exit status, and the figures
// of --report and --report=json, read back as a program would.
TEST(SolveCliTest, VerdictWarningReportAndExitStatus) {
  const struct {
    const char* name;
    int n;
    std::string matrix, column;
    int status;
    const char* verdict;
    const char* warning;  // start of the one line on standard error; "" for none
  } cases[] = {
      {"fine", 3, "1 2 3\n4 5 6\n7 8 10\n", "6 15 25\n", 0, "fine", ""},
      {"singular: written all the same, exit 3", 2, "1 2 2 4", "3 6", 3, "singular",
       "solve-cli: warning: the system is singular: "},
      {"tiny pivot never exchanged", 2, "1e-20 1 1 1", "1 2", 0, "unstable",
       "solve-cli: warning: the elimination was unstable: backward error 0.25, "},
      {"Hilbert 10", 10, Hilbert(10), "1 1 1 1 1 1 1 1 1 1", 0, "ill-conditioned",
       "solve-cli: warning: the system is ill-conditioned: condition estimate "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    dir.Write("m.dat", c.matrix);
    dir.Write("s.dat", c.column);
    const std::string n = std::to_string(c.n);

    const Result plain = RunBinary(dir, {n});
    EXPECT_EQ(plain.status, c.status);
    EXPECT_EQ(Lines(plain.out).size(), 1u) << plain.out;
    const std::vector<std::string> err = Lines(plain.err);
    if (*c.warning) {
      ASSERT_EQ(err.size(), 1u) << plain.err;
      EXPECT_EQ(err[0].rfind(c.warning, 0), 0u) << err[0];
    } else {
      EXPECT_EQ(plain.err, "");
    }
    EXPECT_EQ(Lines(dir.Read("solution.dat")).size(), static_cast<std::size_t>(c.n));

    const Result text = RunBinary(dir, {"--report", n});
    EXPECT_EQ(text.status, c.status);
    EXPECT_EQ(text.err, plain.err);
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_EQ(lines.size(), 7u) << text.out;
    EXPECT_EQ(lines[0], Lines(plain.out)[0]);
    const char* names[] = {"n",      "discrepancy", "backward_error", "condition_estimate",
                           "digits", "verdict"};
    std::map<std::string, std::string> figures;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::size_t colon = lines[i].find(": ");
      ASSERT_NE(colon, std::string::npos) << lines[i];
      EXPECT_EQ(lines[i].substr(0, colon), names[i - 1]);
      figures[lines[i].substr(0, colon)] = lines[i].substr(colon + 2);
    }
    EXPECT_EQ(figures["n"], n);
    EXPECT_EQ(figures["discrepancy"], lines[0]);
    EXPECT_EQ(figures["verdict"], c.verdict);

    const Result json = RunBinary(dir, {n, "--report=json"});
    EXPECT_EQ(json.status, c.status);
    const std::vector<std::string> jsonLines = Lines(json.out);
    ASSERT_EQ(jsonLines.size(), 2u) << json.out;
    QJsonParseError parseError;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromStdString(jsonLines[1]), &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << jsonLines[1];
    const QJsonObject o = doc.object();
    EXPECT_EQ(o.keys().size(), 6);
    EXPECT_EQ(o["n"].toInt(), c.n);
    EXPECT_EQ(o["verdict"].toString().toStdString(), c.verdict);
    EXPECT_EQ(o["digits"].toInt(-1), std::stoi(figures["digits"]));
    if (std::string(c.verdict) == "singular") {
      EXPECT_TRUE(o["condition_estimate"].isNull());
      EXPECT_EQ(o["digits"].toInt(-1), 0);
    } else {
      // The text report rounds to 3 digits; JSON keeps every digit.
      EXPECT_NEAR(o["backward_error"].toDouble(), std::stod(figures["backward_error"]),
                  o["backward_error"].toDouble() * 0.01);
      EXPECT_NEAR(o["condition_estimate"].toDouble(), std::stod(figures["condition_estimate"]),
                  o["condition_estimate"].toDouble() * 0.01);
      // The discrepancy line has 6 digits, JSON the float's shortest text.
      EXPECT_NEAR(o["discrepancy"].toDouble(), std::stod(lines[0]),
                  o["discrepancy"].toDouble() * 1e-5);
    }
    if (std::string(c.verdict) == "fine") {
      EXPECT_LT(o["backward_error"].toDouble(), 1e-15);
      EXPECT_GE(o["digits"].toInt(), 6);
    }
  }
}

TEST(SolveCliTest, HelpPrintsUsage) {
  TestTempDir dir;
  for (const char* flag : {"--help", "-h"}) {
    const Result r = RunBinary(dir, {flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: solve-cli [N [MATRIX [COLUMN [SOLUTION]]]]\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

// Input from a FIFO is read once, in order; a FIFO as the solution file is
// refused without waiting for a reader.
TEST(SolveCliTest, FifosAsInputAndAsSolutionFile) {
  const struct {
    const char* name;
    const char* fifo;  // which file is the FIFO
    const char* content;
    int status;
    const char* err;
  } cases[] = {
      {"matrix from a FIFO", "a.dat", "2 1\n1 3\n", 0, ""},
      {"short matrix from a FIFO", "a.dat", "2 1 1", 1,
       "solve-cli: matrix file \"a.dat\": read 3 of 4 numbers; stopped at line 1, column 6: the "
       "file ends there\n"},
      {"solution file a FIFO", "x.dat", "", 1,
       "solve-cli: cannot write solution file \"x.dat\": Not a regular file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    dir.Write("b.dat", "3 5");
    if (std::string(c.fifo) != "a.dat") dir.Write("a.dat", "2 1 1 3");
    FifoFeeder fifo(dir.Path(c.fifo), c.content);
    const Result r = RunBinary(dir, {"2", "a.dat", "b.dat", "x.dat"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (c.status == 0) {
      EXPECT_EQ(r.out, "0\n");
      EXPECT_EQ(dir.Read("x.dat"), "0.8\r\n1.4\r\n");
    }
  }
}

// "-" puts solve-cli in a pipeline: one input from standard input, the
// solution to standard output with the discrepancy moved to standard error.
TEST(SolveCliTest, StandardInputAndOutput) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* input;
    int status;
    const char* out;
    const char* err;
    const char* solution;  // x.dat afterwards; null: must not exist
  } cases[] = {
      {"matrix from standard input",
       {"2", "-", "b.dat", "x.dat"},
       "2 1\n1 3\n",
       0,
       "0\n",
       "",
       "0.8\r\n1.4\r\n"},
      {"column from standard input, solution to standard output",
       {"2", "a.dat", "-", "-"},
       "3 5",
       0,
       "0.8\r\n1.4\r\n",
       "discrepancy: 0\n",
       nullptr},
      {"short matrix from standard input",
       {"2", "-", "b.dat", "x.dat"},
       "2 1 1",
       1,
       "",
       "solve-cli: matrix file \"-\" (standard input): read 3 of 4 numbers; stopped at line 1, "
       "column 6: the file ends there\n",
       nullptr},
      {"both inputs from standard input",
       {"2", "-", "-", "x.dat"},
       "2 1 1 3 3 5",
       2,
       "",
       "solve-cli: standard input (\"-\") can give the matrix or the column, not both\n"
       "Try 'solve-cli --help'.\n",
       nullptr},
      {"progress into a file: one line per stage",
       {"--progress", "2", "-", "b.dat", "x.dat"},
       "2 1 1 3",
       0,
       "0\n",
       "reading\neliminating\nwriting\n",
       "0.8\r\n1.4\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    dir.Write("a.dat", "2 1 1 3");
    dir.Write("b.dat", "3 5");
    const std::string input = c.input;
    const Result r = RunBinary(dir, c.args, &input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    if (c.solution) {
      EXPECT_EQ(dir.Read("x.dat"), c.solution);
    } else {
      EXPECT_FALSE(dir.Exists("x.dat"));
    }
    EXPECT_FALSE(dir.Exists("-"));
  }
}

// "-" is the descriptor the program was given, read from where it stands
// and only once, whatever it is: a shell may have taken a line of the file
// already, and a socket has no name to open again. A closed one is an error.
TEST(SolveCliTest, StandardInputIsReadFromWhereItStands) {
  using Kind = StandardInput::Kind;
  const struct {
    const char* name;
    std::vector<std::string> args;
    StandardInput input;
    int status;
    const char* out;
    const char* err;
    const char* solution;  // x.dat afterwards; null: must not exist
  } cases[] = {
      {"matrix: a file after its first line",
       {"2", "-", "b.dat", "x.dat"},
       {Kind::kRegularFile, "9 9\n2 1\n1 3\n", 4},
       0,
       "0\n",
       "",
       "0.8\r\n1.4\r\n"},
      {"column: a file after its first line, solution to standard output",
       {"2", "a.dat", "-", "-"},
       {Kind::kRegularFile, "1 1\n3 5\n", 4},
       0,
       "0.8\r\n1.4\r\n",
       "discrepancy: 0\n",
       nullptr},
      {"matrix: a file that runs short after the skipped line",
       {"2", "-", "b.dat", "x.dat"},
       {Kind::kRegularFile, "2 1 1 3\n2 1 1", 8},
       1,
       "",
       "solve-cli: matrix file \"-\" (standard input): read 3 of 4 numbers; stopped at line 1, "
       "column 6: the file ends there\n",
       nullptr},
      {"closed: the file opened first is not taken for it",
       {"2", "a.dat", "-", "x.dat"},
       {Kind::kClosed, "", 0},
       1,
       "",
       "solve-cli: cannot open column file \"-\": Bad file descriptor\n",
       nullptr},
      {"matrix: a socket",
       {"2", "-", "b.dat", "x.dat"},
       {Kind::kSocket, "2 1 1 3", 0},
       0,
       "0\n",
       "",
       "0.8\r\n1.4\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    dir.Write("a.dat", "2 1 1 3");
    dir.Write("b.dat", "3 5");
    const Result r = RunBinary(dir, c.args, &c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    if (c.solution) {
      EXPECT_EQ(dir.Read("x.dat"), c.solution);
    } else {
      EXPECT_FALSE(dir.Exists("x.dat"));
    }
  }
}

// Under a thread limit the run fails with a message, not an abort, and the
// old solution file stays.
TEST(SolveCliTest, AThreadThatCannotStartIsAnError) {
  TestTempDir dir;
  std::string matrix, column;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) matrix += i == j ? "1 " : "0 ";
    column += "1\n";
  }
  dir.Write("x.dat", "old\r\n");
  std::ostringstream out, err;
  RefuseThreadStarts refuse(0);
  const int status = RunCli({"--threads=4", "8", dir.Write("m.dat", matrix),
                             dir.Write("s.dat", column), dir.Path("x.dat")},
                            out, err);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str().rfind("solve-cli: cannot start a thread: ", 0), 0u) << err.str();
  EXPECT_EQ(dir.Read("x.dat"), "old\r\n");
}

}  // namespace
}  // namespace solve
