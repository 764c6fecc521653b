/*
 * Checks the delimited text functions from single cells up to files on disk. Tables of texts pin
 * down what the reader accepts and the exact wording of its refusals, while round trips write a
 * workspace as text, read it back into a fresh one and compare the bits. Refusal tests also
 * compare the target with a copy taken before the call, to show that nothing changed. The file
 * tests work in a temporary directory and count its entries to catch leftovers.
 */
#include "workbench/engine/delimited_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "workbench/engine/testing/temp_dir.h"
#include "workbench/engine/testing/workspace_fixture.h"

namespace velna {
namespace {

// Compares bytes, not values: 0.0 and -0.0 count as different, and a NaN equals another with the
// same bits, neither of which == would give.
bool SameBits(const double* x, const double* y, int count) {
  return std::memcmp(x, y, sizeof(double) * std::size_t(count)) == 0;
}

// The row counts come first in the && chain, so workspaces with different row counts are never
// compared byte by byte.
bool SameWorkspace(const EquationWorkspace& p, const EquationWorkspace& q) {
  return p.rows() == q.rows() && SameBits(p.matA.data(), q.matA.data(), p.rows() * p.cols()) &&
         SameBits(p.matB.data(), q.matB.data(), p.matB.size()) &&
         SameBits(p.matX.data(), q.matX.data(), p.matX.size());
}

// Doubles that are hard to carry through text: one third, the extremes, the
// smallest subnormal, a negative zero, and random bit patterns (finite ones).
std::vector<double> AwkwardValues(int count, std::uint64_t seed) {
  // Nine fixed values lead the list, so even small workspaces get some of them: with count = 3 the
  // final resize keeps 0.1, one third and -0.0.
  std::vector<double> v = {0.1,
                           1.0 / 3,
                           -0.0,
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           1e-310,
                           123456789012345678.0,
                           -2.5};
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 bits(seed);
  while (int(v.size()) < count) {
    const double d = std::bit_cast<double>(bits());
    // Infinities and NaNs are dropped because ReadNumberBlock refuses them, which would break the
    // round trips.
    if (std::isfinite(d)) v.push_back(d);
  }
  v.resize(std::size_t(count));
  return v;
}

EquationWorkspace AwkwardWorkspace(int n, std::uint64_t seed) {
  // One list is cut into three: for n = 3 it holds 15 values, the first 9 for A, the next 3 for B
  // and the last 3 for X.
  const std::vector<double> values = AwkwardValues(n * n + 2 * n, seed);
  return MakeWorkspace(n, std::vector<double>(values.begin(), values.begin() + n * n),
                       std::vector<double>(values.begin() + n * n, values.begin() + n * n + n),
                       std::vector<double>(values.begin() + n * n + n, values.end()));
}

// One text with either the block it must give or the refusal it must cause. The name becomes part
// of the test's name, so it has to be unique and made of letters and digits.
struct BlockCase {
  const char* name;
  std::string text;
  int rows;  // 0 when refused
  int cols;
  std::vector<double> values;
  // Compared only when rows is 0; accepted texts leave it empty.
  std::string message;
};

class ReadNumberBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ReadNumberBlockTest, StoresTheCellsOrNamesTheFault) {
  const BlockCase& c = GetParam();
  const Result<NumberBlock> r = ReadNumberBlock(c.text, kPastedBlock);
  if (c.rows == 0) {
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status.message, c.message);
    // Holds also for texts that fail late: "1 2\n3\n" has three good cells before its second row
    // turns out too short.
    EXPECT_TRUE(r.value.values.empty());
    return;
  }
  // Stops here on a refusal, since the comparisons below mean nothing without a block.
  ASSERT_TRUE(r.ok()) << r.status.message;
  EXPECT_EQ(r.value.rows, c.rows);
  EXPECT_EQ(r.value.cols, c.cols);
  // Compares by value, so the "-0" case would pass with a positive zero too; the sign is covered
  // by the round trips that compare bits.
  EXPECT_EQ(r.value.values, c.values);
}

// The accepted texts come first, then the refused ones with their full message. Several cases hang
// on the choice of separator: "1,5\t2" holds a tab, so the comma stays in the cell and spoils the
// number, while in "3,\t4" the tab is only a blank because the first line has commas and no tab.
// The extra carriage return in "\r\r\n" is trimmed like other blanks. The closing lambda names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumberBlockTest,
    ::testing::Values(
        BlockCase{"SpreadsheetTsvCrLf", "1\t2\r\n3\t4\r\n", 2, 2, {1, 2, 3, 4}, ""},
        BlockCase{"Commas", "1,2,3\n4,5,6", 2, 3, {1, 2, 3, 4, 5, 6}, ""},
        BlockCase{"Semicolons", "1;2\n3;4\n", 2, 2, {1, 2, 3, 4}, ""},
        BlockCase{"BlankRuns", "  1   2\n 3 \t 4  \n", 2, 2, {1, 2, 3, 4}, ""},
        BlockCase{"BlanksAroundCommas", "1 , 2\n3,\t4", 2, 2, {1, 2, 3, 4}, ""},
        BlockCase{"TrailingSeparator", "1,2,\r\n3,4,\r\n", 2, 2, {1, 2, 3, 4}, ""},
        BlockCase{"EmptyLinesAtTheEnd", "1\t2\n3\t4\n\n \r\n", 2, 2, {1, 2, 3, 4}, ""},
        BlockCase{"TheMatrixBoxText",
                  "1.00E+00  -2.50E-01  \r\r\n3.00E+00  4.00E+100  \r\r\n",
                  2,
                  2,
                  {1, -0.25, 3, 4e100},
                  ""},
        BlockCase{"SignsPointsExponents",
                  "+1.5\t-2e-3\t.25\t5.\t1E+05\t-0",
                  1,
                  6,
                  {1.5, -2e-3, .25, 5, 1e5, -0.0},
                  ""},
        BlockCase{"OneColumn", "7\n8\n9\n", 3, 1, {7, 8, 9}, ""},
        BlockCase{"NotANumber",
                  "1\t2\n3\tabc\n",
                  0,
                  0,
                  {},
                  "Row 2, column 2 of the pasted block: \"abc\" is not a number."},
        BlockCase{"DecimalCommaInTsv",
                  "1,5\t2",
                  0,
                  0,
                  {},
                  "Row 1, column 1 of the pasted block: \"1,5\" is not a number."},
        BlockCase{"InfinityIsNoNumber",
                  "1 inf",
                  0,
                  0,
                  {},
                  "Row 1, column 2 of the pasted block: \"inf\" is not a number."},
        BlockCase{"DoubleSign",
                  "+-1",
                  0,
                  0,
                  {},
                  "Row 1, column 1 of the pasted block: \"+-1\" is not a number."},
        BlockCase{"Hexadecimal",
                  "0x10",
                  0,
                  0,
                  {},
                  "Row 1, column 1 of the pasted block: \"0x10\" is not a number."},
        BlockCase{"BeyondTheDoubles",
                  "1;1e400",
                  0,
                  0,
                  {},
                  "Row 1, column 2 of the pasted block: \"1e400\" lies beyond the range of "
                  "numbers."},
        BlockCase{"EmptyCell", "1\t\t3", 0, 0, {}, "Row 1, column 2 of the pasted block is empty."},
        BlockCase{"RaggedRows",
                  "1 2\n3\n",
                  0,
                  0,
                  {},
                  "Row 2 of the pasted block has 1 value, row 1 has 2."},
        BlockCase{
            "EmptyLineInside", "1 2\n\n3 4\n", 0, 0, {}, "Row 2 of the pasted block is empty."},
        BlockCase{"Nothing", "\r\n  \n", 0, 0, {}, "No values in the pasted block."}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

TEST(HoldsSeveralValues, ATextWithMoreThanOneCellIsABlock) {
  // "1\t" and "-2," hold one cell, because a single separator may end a line. "1,5" counts as two,
  // since a comma separates values and is never a decimal point. "1\n2" has one cell on each line,
  // so the count must run across lines.
  const std::pair<const char*, bool> cases[] = {
      {"", false},    {" 1.5 \r\n", false}, {"1\t", false}, {"-2,", false},  {"1 2", true},
      {"1\n2", true}, {"a\tb", true},       {"1,5", true},  {"1\t\t", true},  // an empty second
                                                                              // cell: a block,
                                                                              // refused when read
  };
  // The text is added to the output to tell which entry failed.
  for (const auto& [text, several] : cases) EXPECT_EQ(HoldsSeveralValues(text), several) << text;
}

TEST(StoreBlock, FromTheStartRightAndDown) {
  EquationWorkspace ws = MakeWorkspace(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12});
  const NumberBlock block{2, 2, {-1, -2, -3, -4}};
  ASSERT_TRUE(StoreBlock(ws, block, BlockTarget::A, 2, 2).ok);
  // The block covers rows 2 to 3 and columns 2 to 3. The 4 and the 7 in column 1 must survive,
  // which would fail if the block were copied as one run instead of row by row.
  EXPECT_TRUE(SameWorkspace(ws, MakeWorkspace(3, {1, 2, 3, 4, -1, -2, 7, -3, -4}, {10, 11, 12})));

  const NumberBlock column{2, 1, {-5, -6}};
  ASSERT_TRUE(StoreBlock(ws, column, BlockTarget::B, 1, 3).ok);  // the column is not used for B
  // Two values from row 1 replace 10 and 11; the 12 below them stays.
  EXPECT_TRUE(SameWorkspace(ws, MakeWorkspace(3, {1, 2, 3, 4, -1, -2, 7, -3, -4}, {-5, -6, 12})));
}

TEST(StoreBlock, RefusesWhatDoesNotFitAndChangesNothing) {
  struct Case {
    int rows, cols;  // of a block of ones
    BlockTarget target;
    int row, col;
    const char* message;
  };
  // Each case breaks a single rule against a 3 x 3 system. From (2, 3) two rows still fit, but the
  // columns would reach 4; two values from row 3 of B would end at row 4; row 0 is outside because
  // rows count from 1.
  const Case cases[] = {
      {2, 2, BlockTarget::A, 2, 3,
       "A block of 2 rows and 2 columns does not fit into the 3 x 3 matrix A from row 2, column "
       "3."},
      {4, 1, BlockTarget::A, 1, 1,
       "A block of 4 rows and 1 column does not fit into the 3 x 3 matrix A from row 1, column "
       "1."},
      {1, 2, BlockTarget::B, 1, 1, "B takes a single column; the block has 2 columns."},
      {2, 1, BlockTarget::B, 3, 1,
       "A block of 2 values does not fit into the 3 rows of B from row 3."},
      {1, 1, BlockTarget::A, 0, 1, "Row 0, column 1 lies outside A."},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so a wrong write in one can't hide in the next.
    EquationWorkspace ws = MakeWorkspace(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12});
    const EquationWorkspace before = ws;
    // The block is consistent in itself, with rows * cols values, so only its shape or its place
    // can be the reason for the refusal.
    const NumberBlock block{c.rows, c.cols, std::vector<double>(std::size_t(c.rows * c.cols), 1.0)};
    const Status s = StoreBlock(ws, block, c.target, c.row, c.col);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, c.message);
    EXPECT_TRUE(SameWorkspace(ws, before)) << c.message;
  }
}

TEST(CopyText, NonFiniteValuesAreSpeltAsEverywhereElse) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const EquationWorkspace ws = MakeWorkspace(2, {kInf, -kInf, nan, -nan}, {nan, 1}, {-kInf, 0.5});
  // The sign of an infinity is kept and that of a NaN is dropped: -nan gives the same NAN as nan.
  EXPECT_EQ(MatrixCopyText(ws.matA, 2), "INF\t-INF\r\nNAN\tNAN\r\n");
  EXPECT_EQ(ColumnCopyText(ws.matB, 2), "NAN\r\n1\r\n");
  // Each line mixes the three parts: two entries of A, then B, then X, so the first one ends with
  // the -INF of X.
  EXPECT_EQ(SystemText(ws, 2, ','), "INF,-INF,NAN,-INF\r\nNAN,NAN,1,0.5\r\n");
}

TEST(CopyText, TabSeparatedRowsThatPasteBackBitForBit) {
  const EquationWorkspace ws = AwkwardWorkspace(7, 13);
  const std::string a = MatrixCopyText(ws.matA, 7);
  const std::string b = ColumnCopyText(ws.matB, 7);

  // A and B start as zeros, so equal bits can only come from the pasted blocks. X is copied from
  // the source because neither text carries it, and the final comparison includes it.
  EquationWorkspace back = MakeWorkspace(7, std::vector<double>(49), std::vector<double>(7),
                                         std::vector<double>(ws.matX.data(), ws.matX.data() + 7));
  const Result<NumberBlock> blockA = ReadNumberBlock(a, kPastedBlock);
  const Result<NumberBlock> blockB = ReadNumberBlock(b, kPastedBlock);
  // Asserted before the values are used, and with the reader's message, which names the row and
  // column that failed.
  ASSERT_TRUE(blockA.ok()) << blockA.status.message;
  ASSERT_TRUE(blockB.ok()) << blockB.status.message;
  ASSERT_TRUE(StoreBlock(back, blockA.value, BlockTarget::A, 1, 1).ok);
  ASSERT_TRUE(StoreBlock(back, blockB.value, BlockTarget::B, 1, 1).ok);
  EXPECT_TRUE(SameWorkspace(back, ws));
}

TEST(CopyText, Layout) {
  const EquationWorkspace ws = MakeWorkspace(2, {0.1, -0.0, 1e100, 2}, {5e-324, 3}, {-1.5, 0});
  // Shows the shortest spellings: 0.1 without further digits, the sign of a negative zero, and an
  // exponent with its plus sign.
  EXPECT_EQ(MatrixCopyText(ws.matA, 2), "0.1\t-0\r\n1e+100\t2\r\n");
  // 5e-324 is the smallest subnormal, for which one digit is enough to read back the same double.
  EXPECT_EQ(ColumnCopyText(ws.matB, 2), "5e-324\r\n3\r\n");
  EXPECT_EQ(SystemText(ws, 2, ','), "0.1,-0,5e-324,-1.5\r\n1e+100,2,3,0\r\n");
}

TEST(ImportExport, RoundTripBitForBit) {
  TempDir dir;
  // The sizes share one directory, so the exports for 3 and 50 replace the files of the size
  // before them.
  for (int n : {1, 3, 50}) {
    for (const char* name : {"system.csv", "system.txt"}) {
      const EquationWorkspace ws = AwkwardWorkspace(n, std::uint64_t(n));
      const std::string path = dir.File(name);
      ASSERT_TRUE(ExportSystemFile(ws, n, path).ok);
      const Result<ImportedSystem> in = ReadSystemFile(path);
      ASSERT_TRUE(in.ok()) << in.status.message;
      EXPECT_EQ(in.value.n, n);
      // An export writes n + 2 values a line, so B is found on the way back.
      EXPECT_TRUE(in.value.hasB);

      // X is taken from the source here because an import reads it but doesn't keep it; without
      // this the last comparison would fail.
      EquationWorkspace back = MakeWorkspace(
          n, std::vector<double>(std::size_t(n) * n), std::vector<double>(std::size_t(n)),
          std::vector<double>(ws.matX.data(), ws.matX.data() + n));
      ASSERT_TRUE(StoreSystem(back, in.value).ok);
      EXPECT_TRUE(SameWorkspace(back, ws)) << n << " " << name;
    }
  }
  // Six exports under two names leave two files.
  EXPECT_EQ(dir.Count(), 2);  // no temporaries left behind
}

TEST(ImportExport, TheSeparatorFollowsTheName) {
  TempDir dir;
  const EquationWorkspace ws = MakeWorkspace(1, {2}, {3}, {1.5});
  // An ending in capitals must select commas too, and any ending other than ".csv" gives tabs.
  ASSERT_TRUE(ExportSystemFile(ws, 1, dir.File("a.CSV")).ok);
  ASSERT_TRUE(ExportSystemFile(ws, 1, dir.File("a.tsv")).ok);
  EXPECT_EQ(ReadBytes(dir.File("a.CSV")), "2,3,1.5\r\n");
  EXPECT_EQ(ReadBytes(dir.File("a.tsv")), "2\t3\t1.5\r\n");
}

TEST(ImportExport, AFailedExportKeepsThePreviousFile) {
  TempDir dir;
  const std::string path = dir.File("kept.csv");
  WriteBytes(path, "previous");
  // A system of 20 holds 440 values, each at least one character and a separator or line end, so
  // its text far exceeds the 100 bytes allowed below.
  const EquationWorkspace ws = AwkwardWorkspace(20, 5);
  {
    // The inner scope ends the life of the limit before the file is read again.
    FileSizeLimit limit(100);
    const Status s = ExportSystemFile(ws, 20, path);
    EXPECT_FALSE(s.ok);
    // The message has to name the requested path, whatever step of the export failed.
    EXPECT_NE(s.message.find(path), std::string::npos) << s.message;
  }
  EXPECT_EQ(ReadBytes(path), "previous");
  // Only the old file remains, so the failed attempt has cleared away its temporary.
  EXPECT_EQ(dir.Count(), 1);
}

TEST(ReadSystemText, TheNumberOfValuesALineDecidesWhatIsRead) {
  // Two lines throughout, so n is 2 and only the width changes: 2 values give A, 3 add B, and 4
  // add an X that is read but not kept.
  const Result<ImportedSystem> aAlone = ReadSystemText("1 2\n3 4\n", "a.txt");
  ASSERT_TRUE(aAlone.ok());
  EXPECT_EQ(aAlone.value.n, 2);
  EXPECT_FALSE(aAlone.value.hasB);
  EXPECT_EQ(aAlone.value.a, (std::vector<double>{1, 2, 3, 4}));

  const Result<ImportedSystem> withB = ReadSystemText("1,2,5\r\n3,4,6\r\n", "a.csv");
  ASSERT_TRUE(withB.ok());
  EXPECT_EQ(withB.value.a, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(withB.value.b, (std::vector<double>{5, 6}));

  const Result<ImportedSystem> withX = ReadSystemText("1\t2\t5\t-1\n3\t4\t6\t-2\n", "a.tsv");
  ASSERT_TRUE(withX.ok());
  // B is the third value of each line; -1 and -2 belong to X and must not slip into it.
  EXPECT_EQ(withX.value.b, (std::vector<double>{5, 6}));
}

TEST(ReadSystemText, RefusesOtherShapesNamingLineAndColumn) {
  std::string tooMany;
  // The <= makes one line more than the limit. A single value a line is also the wrong width for
  // that many equations, so the expected message shows that the number of lines is tested first.
  for (int i = 0; i <= kMaxWorkspaceSize; ++i) tooMany += "1\n";
  // One line of 4 values is too wide, as one equation takes at most 3, and three lines of 1 value
  // are too narrow. The last two cases fail in ReadNumberBlock, whose message is passed on with
  // the file's name and "Line" in place of "Row".
  const std::pair<std::string, std::string> cases[] = {
      {"1 2 3 4 5\n6 7 8 9 10\n",
       "a.txt holds 2 lines of 5 values; a system of 2 equations needs lines of 2 (A), 3 (A and B) "
       "or 4 values (A, B and X)."},
      {"1 2 3 4\n",
       "a.txt holds 1 line of 4 values; a system of 1 equation needs lines of 1 (A), "
       "2 (A and B) or 3 values (A, B and X)."},
      {"1\n2\n3\n",
       "a.txt holds 3 lines of 1 value; a system of 3 equations needs lines of 3 (A), "
       "4 (A and B) or 5 values (A, B and X)."},
      {tooMany, "a.txt holds 1001 lines; a system takes 1 to 1000 equations."},
      {"1,2,3\n4,x5,6\n", "Line 2, column 2 of a.txt: \"x5\" is not a number."},
      {"", "No values in a.txt."},
  };
  for (const auto& [text, message] : cases) {
    const Result<ImportedSystem> r = ReadSystemText(text, "a.txt");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status.message, message);
  }
}

TEST(ReadSystemFile, AMissingFileIsNamed) {
  TempDir dir;
  const Result<ImportedSystem> r = ReadSystemFile(dir.File("none.csv"));
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.status.message.find(dir.File("none.csv")), std::string::npos);
}

TEST(ReadSystemFile, TheBoundLeavesRoomForTheLargestSystem) {
  // Every value of A, B and X at its widest shortest text.
  const int n = kMaxWorkspaceSize;
  // Its shortest text has 24 characters: sign, 17 digits, point and "e-308".
  const double widest = -2.2250738585072014e-308;
  const EquationWorkspace ws = MakeWorkspace(n, std::vector<double>(std::size_t(n) * n, widest),
                                             std::vector<double>(std::size_t(n), widest),
                                             std::vector<double>(std::size_t(n), widest));
  // With n = 1000 a line takes 1002 * 24 characters, 1001 separators and CR LF, 25,051 bytes in
  // all. The text is thus 25,051,000 bytes, and twice that, 50,102,000, stays below the bound of
  // 64,130,000.
  EXPECT_LE(SystemText(ws, n, ',').size() * 2, LargestImportFileBytes());
}

TEST(ReadSystemFile, RefusesOversizedAndSpecialFilesBeforeReadingThem) {
  TempDir dir;
  // Sparse: one byte over the bound, and 4 GB; neither is read into memory.
  for (const auto& [name, size] :
       {std::pair{"over.csv", off_t(LargestImportFileBytes()) + 1}, {"huge.csv", off_t{4} << 30}}) {
    const int fd = ::open(dir.File(name).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Extends the empty file to its size without writing data, so even the 4 GB file takes hardly
    // any disk space.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }
  // Opening a pipe for reading normally blocks until a writer comes, and none does here, so the
  // refusal must not depend on such an open.
  ASSERT_EQ(::mkfifo(dir.File("pipe.csv").c_str(), 0644), 0);
  const std::string tooLarge =
      ": it is larger than " + std::to_string(LargestImportFileBytes()) + " bytes";
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("over.csv"), tooLarge},
      {dir.File("huge.csv"), tooLarge},
      {dir.File("pipe.csv"), ": Not a regular file"},
      {"/dev/zero", ": Not a regular file"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    // Aside with a time limit: a regression would wait for a writer or read forever.
    auto read = std::async(std::launch::async, [&path] { return ReadSystemFile(path); });
    // A future from std::async waits for its thread in get and in its destructor, so a stuck read
    // would hang the whole test. Opening the pipe's write end and closing it again gives the
    // reader an end of file; O_NONBLOCK keeps that open from blocking in turn.
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the import is still reading";
      ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));  // let a pipe go
    }
    const Result<ImportedSystem> r = read.get();
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.status.message.find(path + reason), std::string::npos) << r.status.message;
  }
}

TEST(StoreSystem, OnlyIntoAWorkspaceOfItsSize) {
  EquationWorkspace ws = MakeWorkspace(2, {1, 2, 3, 4}, {5, 6});
  const EquationWorkspace before = ws;
  // Smaller than the workspace, so it would fit in a corner, yet it must be refused: a system
  // replaces the whole of A.
  const ImportedSystem one{1, true, {9}, {8}};
  EXPECT_FALSE(StoreSystem(ws, one).ok);
  EXPECT_TRUE(SameWorkspace(ws, before));

  // With hasB false the empty b is ignored, and the 5 and 6 already in the workspace stay beside
  // the new A.
  const ImportedSystem aAlone{2, false, {-1, -2, -3, -4}, {}};
  ASSERT_TRUE(StoreSystem(ws, aAlone).ok);
  EXPECT_TRUE(SameWorkspace(ws, MakeWorkspace(2, {-1, -2, -3, -4}, {5, 6})));
}

}  // namespace
}  // namespace velna
