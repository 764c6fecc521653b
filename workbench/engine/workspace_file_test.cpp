/*
 * Checks the text, saving and opening of workspace files by exact bytes, error messages and the
 * state left behind. Make and Filled build small or full-size systems; kExample spells out the
 * expected text of one of them, and damaged copies of it go to a temporary folder for
 * OpenWorkspaceFile to refuse. SameWorkspace then compares the workspace with a copy taken before
 * the call, so a refusal that had already stored part of a file would show. The saving tests also
 * look at isDirty and the folder's contents, because a failed save must keep both the flag and the
 * old file.
 */
#include "workbench/engine/workspace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <limits>
#include <vector>

#include "workbench/engine/testing/temp_dir.h"
#include "workbench/engine/testing/workspace_fixture.h"

namespace velna {
namespace {

// Arguments in the file's own order: A, X, B.
EquationWorkspace Make(int n, const std::vector<double>& a, const std::vector<double>& x,
                       const std::vector<double>& b) {
  // MakeWorkspace takes B before X. Both are vectors of double, so passing them in the wrong order
  // would still compile.
  return MakeWorkspace(n, a, b, x);
}

// Compares bytes rather than values, so 0 and -0 count as different and a NaN equals its own copy.
// It covers the row count, A, B, X and isDirty; workA, workB and prevNumOfRow are left out.
bool SameWorkspace(const EquationWorkspace& p, const EquationWorkspace& q) {
  const auto same = [](const double* x, const double* y, int count) {
    return std::memcmp(x, y, sizeof(double) * count) == 0;
  };
  return p.rows() == q.rows() && same(p.matA.data(), q.matA.data(), p.rows() * p.cols()) &&
         same(p.matB.data(), q.matB.data(), p.matB.size()) &&
         same(p.matX.data(), q.matX.data(), p.matX.size()) && p.isDirty == q.isDirty;
}

const std::string kHeader = "[A][X]=[B]above_line_shows_the_number_of_row/column\r\n";
// With n = 2 this is 3 * 2 + 5 = 11 lines. X solves the system: 1 * -1 + 2 * 3 = 5 and 3 * -1 + 4
// * 3 = 9. The count line is four bytes long, which the substr(4) calls below rely on to replace
// it.
const std::string kExample = " 2\r\n" + kHeader + "MatrixA\r\n1.00E+00,2.00E+00,\r\n" +
                             "3.00E+00,4.00E+00,\r\nMatrixX\r\nX( 1)=-1\r\nX( 2)= 3\r\n" +
                             "MatrixB\r\n5.00E+00\r\n9.00E+00\r\n";

TEST(WorkspaceFileText, TheExamplesByteForByte) {
  EXPECT_EQ(WorkspaceFileText(Make(2, {1, 2, 3, 4}, {-1, 3}, {5, 9}), 2), kExample);

  EquationWorkspace zeros;
  InitWorkspace(zeros);
  EXPECT_EQ(WorkspaceFileText(zeros, 2), " 2\r\n" + kHeader +
                                             "MatrixA\r\n0.00E+00,0.00E+00,\r\n0.00E+00,0.00E+00,"
                                             "\r\nMatrixX\r\nX( 1)= 0\r\nX( 2)= 0\r\nMatrixB\r\n"
                                             "0.00E+00\r\n0.00E+00\r\n");
}

TEST(WorkspaceFileText, XLinesShowThreeSignificantDigits) {
  // The character after "=" is the sign's place, blank unless the value is negative. Fractions
  // drop the zero before the point, and digits beyond the third are rounded away: 123456 becomes
  // 123000.
  const struct {
    double x;
    const char* line;
  } cases[] = {
      {0.6667, "X( 1)= .667\r\n"},
      {456.7, "X( 1)= 457\r\n"},
      {0.00000015, "X( 1)= 1.5E-07\r\n"},
      {-2.5, "X( 1)=-2.5\r\n"},
      {123456, "X( 1)= 123000\r\n"},
      {1e20, "X( 1)= 1E+20\r\n"},
      {std::numeric_limits<double>::infinity(), "X( 1)= INF\r\n"},
  };
  for (const auto& c : cases) {
    const std::string text = WorkspaceFileText(Make(1, {1}, {c.x}, {1}), 1);
    // Searching with the section names on both sides pins the whole X section, so extra characters
    // or a second X line would fail too.
    EXPECT_NE(text.find("MatrixX\r\n" + std::string(c.line) + "MatrixB"), std::string::npos)
        << text;
  }
}

TEST(WorkspaceFileText, ThreeNPlusFiveLinesAndAWideIndex) {
  EquationWorkspace ws;
  InitWorkspace(ws);
  ResizeWorkspace(ws, 10, 10);
  const std::string text = WorkspaceFileText(ws, 10);
  int lines = 0;
  // Stepping by 2 moves past the CR LF just found; otherwise find would return the same position
  // forever.
  for (std::size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 35);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // The blank before the index stays with two digits, so it is not padding to a fixed width.
  EXPECT_NE(text.find("\r\nX( 10)= 0\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(0, 5), " 10\r\n");
}

TEST(WorkspaceFileRoundTrip, RoundTripKeepsThreeDigitsAndClearsIsDirtyOnlyOnSuccess) {
  TempDir dir;
  const std::string path = dir.File("system.vln");
  // The values need rounding in the file: 123.456 is written as 1.23E+02 and read back as 123, and
  // 9.999 is written as 1.00E+01 and read back as 10.
  EquationWorkspace saved = Make(2, {123.456, -2.5, 0.00012345, 4}, {0.5, 0.25}, {9.999, -7});
  saved.isDirty = 1;
  ASSERT_TRUE(SaveWorkspaceFile(saved, 2, path).ok);
  EXPECT_EQ(saved.isDirty, 0);
  // One entry in the folder means the temporary used for saving is gone after the rename.
  EXPECT_EQ(dir.Count(), 1);

  // X starts at 8 and isDirty at 1, values that differ from the saved ones, so the checks below
  // show that opening leaves both alone.
  EquationWorkspace opened = Make(2, {0, 0, 0, 0}, {8, 8}, {0, 0});
  opened.isDirty = 1;
  ASSERT_TRUE(OpenWorkspaceFile(opened, 2, path).ok);
  EXPECT_EQ(opened.matA(1, 1), 123);
  EXPECT_EQ(opened.matA(1, 2), -2.5);
  EXPECT_EQ(opened.matA(2, 1), 0.000123);
  EXPECT_EQ(opened.matA(2, 2), 4);
  EXPECT_EQ(opened.matB(1), 10);
  EXPECT_EQ(opened.matB(2), -7);
  EXPECT_EQ(opened.matX(1), 8);  // X is not read back
  EXPECT_EQ(opened.isDirty, 1);
}

TEST(OpenWorkspaceFile, ASmallerFileFillsTheLeadingRowsAndColumns) {
  TempDir dir;
  WriteBytes(dir.File("one.vln"), WorkspaceFileText(Make(1, {6}, {0}, {7}), 1));
  // The 1 x 1 file may replace only A(1, 1) and B(1); the other entries keep these starting
  // values.
  EquationWorkspace ws = Make(2, {1, 2, 3, 4}, {0, 0}, {5, 9});
  ASSERT_TRUE(OpenWorkspaceFile(ws, 2, dir.File("one.vln")).ok);
  EXPECT_EQ(ws.matA(1, 1), 6);
  EXPECT_EQ(ws.matA(1, 2), 2);
  EXPECT_EQ(ws.matA(2, 2), 4);
  EXPECT_EQ(ws.matB(1), 7);
  EXPECT_EQ(ws.matB(2), 9);
}

// Every refused file leaves the workspace bit for bit as it was.
TEST(OpenWorkspaceFile, RefusesBadFilesAndChangesNothing) {
  TempDir dir;
  const std::string three =
      WorkspaceFileText(Make(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0, 0}, {1, 2, 3}), 3);
  std::string noComma = kExample;
  // The 11 characters are the eight of the number, its comma, and CR LF. Only the comma is lost,
  // so the line break stays in place.
  noComma.replace(noComma.find("2.00E+00,\r\n"), 11, "2.00E+00\r\n");
  std::string badSection = kExample;
  badSection.replace(badSection.find("MatrixX"), 7, "MatrixY");
  std::string badValue = kExample;
  badValue.replace(badValue.find("4.00E+00"), 8, "4.00E+0x");
  // "cut in B" drops the last 10 bytes, which is exactly the second B line. What remains ends on a
  // full line, so only the count of 2 reveals that a value is missing.
  const struct {
    const char* name;
    std::string content;  // nullptr-like: "<missing>" means no file
    const char* mentions;
  } cases[] = {
      {"missing", "<missing>", "No such file"},
      {"empty", "", "ends early"},
      {"cut after A", kExample.substr(0, kExample.find("MatrixX")), "ends early"},
      {"cut in B", kExample.substr(0, kExample.size() - 10), "ends early"},
      {"larger than the workspace", three, "holds a system of 3 rows, more than the 2"},
      {"count not a number", "x\r\n" + kExample.substr(4), "malformed"},
      {"count zero", " 0\r\n" + kExample.substr(4), "whole number from 1 to 1000"},
      {"count fractional", " 1.5\r\n" + kExample.substr(4), "whole number"},
      {"row without its trailing comma", noComma, "row 1 of A"},
      {"section renamed", badSection, "expected MatrixX"},
      {"value not a number", badValue, "\"4.00E+0x\" is no number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("bad.vln");
    // Each case reuses the same name, so the previous file has to go first or "missing" could find
    // one.
    std::filesystem::remove(path);
    if (c.content != "<missing>") WriteBytes(path, c.content);
    EquationWorkspace ws = Make(2, {1, 2, 3, 4}, {-1, 3}, {5, 9});
    // A set flag would reveal a refused open that cleared it.
    ws.isDirty = 1;
    const EquationWorkspace before = ws;
    const Status s = OpenWorkspaceFile(ws, 2, path);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find(c.mentions), std::string::npos) << s.message;
    EXPECT_NE(s.message.find(path), std::string::npos) << s.message;
    EXPECT_TRUE(SameWorkspace(before, ws));
  }
  // Every shortened form of a good file is refused too.
  for (std::size_t cut = 0; cut + 1 < kExample.size(); ++cut) {
    // The longest prefix is two bytes short, so it lacks the whole final CR LF. The form that
    // lacks only the last LF is not tried.
    WriteBytes(dir.File("cut.vln"), kExample.substr(0, cut));
    EquationWorkspace ws = Make(2, {1, 1, 1, 1}, {0, 0}, {1, 1});
    const EquationWorkspace before = ws;
    EXPECT_FALSE(OpenWorkspaceFile(ws, 2, dir.File("cut.vln")).ok) << cut;
    EXPECT_TRUE(SameWorkspace(before, ws)) << cut;
  }
}

EquationWorkspace Filled(int n, double a, double x, double b) {
  EquationWorkspace ws;
  InitWorkspace(ws);
  // The resize has to come before the loops, since access outside the extents throws
  // SubscriptError.
  ResizeWorkspace(ws, n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) ws.matA(i, j) = a;
    ws.matX(i) = x;
    ws.matB(i) = b;
  }
  return ws;
}

// The widest texts: a negative value with a three-digit exponent, and an X
// whose three digits saturate to the largest double, shown with fifteen.
TEST(LargestWorkspaceFileBytes, IsTheSizeOfTheFileWithEveryValueAtItsWidest) {
  // The sizes have different numbers of digits because the count line and the X indices grow with
  // them, and the computed size must follow.
  for (const int n : {1, 3, 12, kMaxWorkspaceSize}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(WorkspaceFileText(Filled(n, -1.23e100, -DBL_MAX, -1.23e100), n).size(),
              LargestWorkspaceFileBytes(n));
  }
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // These values only have to fit within the limit: infinities, NaN, negative zero, the smallest
  // denormal, and numbers near a change of notation or a rounding carry.
  for (const double v :
       {-DBL_MAX, -4.9e-324, -kInf, std::nan(""), -9.99e14, -9.996e14, -1.5e-5, -0.0}) {
    SCOPED_TRACE(v);
    EXPECT_LE(WorkspaceFileText(Filled(3, v, v, v), 3).size(), LargestWorkspaceFileBytes(3));
  }
}

TEST(OpenWorkspaceFile, OpensTheLargestFileAndRefusesOneByteMoreBeforeReadingIt) {
  TempDir dir;
  const int n = kMaxWorkspaceSize;
  const std::string largest = WorkspaceFileText(Filled(n, -1.23e100, -DBL_MAX, -1.23e100), n);
  WriteBytes(dir.File("largest.vln"), largest);
  // The workspace starts with other numbers, so finding -1.23e100 in the last row proves the file
  // was read to its end. The value has three digits and therefore comes back exactly.
  EquationWorkspace ws = Filled(n, 1, 2, 3);
  ASSERT_TRUE(OpenWorkspaceFile(ws, n, dir.File("largest.vln")).ok);
  EXPECT_EQ(ws.matA(n, n), -1.23e100);
  EXPECT_EQ(ws.matB(n), -1.23e100);

  // One blank more is still a well-formed file, but larger than any the
  // program writes.
  std::string oneMore = largest;
  oneMore.insert(oneMore.find("MatrixA"), " ");
  WriteBytes(dir.File("one-more.vln"), oneMore);
  // A sparse file of 4 GB: refused at once, never read into memory.
  const int fd = ::open(dir.File("huge.vln").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The shift is done in off_t because 4 << 30 does not fit in a 32-bit int.
  ASSERT_EQ(::ftruncate(fd, off_t{4} << 30), 0);
  ::close(fd);
  for (const char* name : {"one-more.vln", "huge.vln"}) {
    SCOPED_TRACE(name);
    // With only 2 rows, a 1000-row file would also be refused for its count. Expecting the size
    // message shows that the size is checked first, against the limit for the largest system and
    // not for this workspace.
    EquationWorkspace small = Make(2, {1, 2, 3, 4}, {-1, 3}, {5, 9});
    const EquationWorkspace before = small;
    const Status s = OpenWorkspaceFile(small, 2, dir.File(name));
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find(dir.File(name) + ": it is larger than " +
                             std::to_string(LargestWorkspaceFileBytes(n)) + " bytes"),
              std::string::npos)
        << s.message;
    EXPECT_TRUE(SameWorkspace(before, small));
  }
}

TEST(OpenWorkspaceFile, RefusesWhatIsNotARegularFileWithoutWaitingOnIt) {
  TempDir dir;
  // A plain open of a pipe for reading blocks until something opens it for writing, and reading
  // /dev/zero never reaches an end. Both must therefore be refused by their file type.
  ASSERT_EQ(::mkfifo(dir.File("pipe.vln").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.File("folder.vln"));
  const struct {
    std::string path;
    const char* mentions;
  } cases[] = {
      {dir.File("pipe.vln"), "Not a regular file"},
      {"/dev/zero", "Not a regular file"},
      {dir.File("folder.vln"), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EquationWorkspace ws = Make(2, {1, 2, 3, 4}, {-1, 3}, {5, 9});
    const EquationWorkspace before = ws;
    // Run aside with a time limit: a regression would wait for a writer.
    auto opened = std::async(std::launch::async, [&] { return OpenWorkspaceFile(ws, 2, c.path); });
    // A blocked open would also block get() and the future's destructor. Opening the pipe for
    // writing releases it, and O_NONBLOCK keeps this side from waiting when nobody is reading.
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "Open is still waiting";
      ::close(::open(c.path.c_str(), O_WRONLY | O_NONBLOCK));  // let it go
    }
    // get() waits for the other thread to finish, so ws can be compared afterwards without a data
    // race.
    const Status s = opened.get();
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find(c.path + ": " + c.mentions), std::string::npos) << s.message;
    EXPECT_TRUE(SameWorkspace(before, ws));
  }
}

TEST(SaveWorkspaceFile, AFailedSaveKeepsThePreviousFileAndIsDirty) {
  TempDir dir;
  const std::string path = dir.File("keep.vln");
  WriteBytes(path, kExample);
  EquationWorkspace ws;
  InitWorkspace(ws);
  ResizeWorkspace(ws, 10, 10);
  ws.isDirty = 1;
  {
    // One row of A already takes 10 * 9 + 2 = 92 bytes, so the write fails near the start of the
    // matrix. The limit is confined to this block so that it does not affect the saves below.
    FileSizeLimit limit(100);  // the 10 x 10 file needs far more
    const Status s = SaveWorkspaceFile(ws, 10, path);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find(path), std::string::npos) << s.message;
  }
  EXPECT_EQ(ws.isDirty, 1);
  // The old bytes must survive, and the single folder entry shows that the partly written
  // temporary was removed.
  EXPECT_EQ(ReadBytes(path), kExample);
  EXPECT_EQ(dir.Count(), 1);

  // The first target lies in a folder that does not exist; the second is itself a folder, which a
  // file cannot replace.
  for (const std::string& target : {dir.File("none/x.vln"), dir.path()}) {
    EXPECT_FALSE(SaveWorkspaceFile(ws, 10, target).ok) << target;
    EXPECT_EQ(ws.isDirty, 1);
  }
  EXPECT_FALSE(SaveWorkspaceFile(ws, 11, path).ok);  // more rows than the workspace
  EXPECT_EQ(ReadBytes(path), kExample);
  EXPECT_EQ(ws.isDirty, 1);
}

}  // namespace
}  // namespace velna
