/*
 * Checks the display files against real folders: the exact bytes on disk, the same text in the
 * returned value, and the state left behind by a failure. Each test that writes does so in a
 * TempDir, builds its system with MakeWorkspace and calls OutputToTempFile, mostly with a shared
 * TextFiles so that a file number left open would show up in the next call.
 */
#include "workbench/engine/display_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "workbench/engine/testing/temp_dir.h"
#include "workbench/engine/testing/workspace_fixture.h"

namespace velna {
namespace {

// The expected text pins the rounding and the signs: 0.0004567 becomes 4.57E-04, 123.45 becomes
// 1.23E+02, and -0.0 is written without a minus. The last case asks for 1 row of a 2 x 2 system,
// so 8, 9, 10 and 12 must not appear.
TEST(OutputToTempFile, WritesBothFilesByteExactAndReturnsWhatTheyHold) {
  const struct {
    const char* name;
    int size, n;
    std::vector<double> a, b;
    const char* fileA;
    const char* fileB;
  } cases[] = {
      {"the 2 x 2 example",
       2,
       2,
       {1, 2, 3, 4},
       {5, 9},
       "1.00E+00  2.00E+00  \r\r\n3.00E+00  4.00E+00  \r\r\n",
       "5.00E+00\r\n9.00E+00\r\n"},
      {"n = 1", 1, 1, {-1.5}, {0}, "-1.50E+00  \r\r\n", "0.00E+00\r\n"},
      {"zero, huge, three digits",
       2,
       2,
       {0, 1e100, 0.0004567, -1e-100},
       {-0.0, 123.45},
       "0.00E+00  1.00E+100  \r\r\n4.57E-04  -1.00E-100  \r\r\n",
       "0.00E+00\r\n1.23E+02\r\n"},
      {"the leading 1 x 1 of a 2 x 2",
       2,
       1,
       {7, 8, 9, 10},
       {11, 12},
       "7.00E+00  \r\r\n",
       "1.10E+01\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const EquationWorkspace ws = MakeWorkspace(c.size, c.a, c.b);
    // One table serves both calls below, so the second succeeds only if the first gave number 1
    // back.
    TextFiles files;
    const Result<DisplayTexts> r = OutputToTempFile(ws, c.n, dir.path(), files);
    ASSERT_TRUE(r.ok()) << r.status.message;
    EXPECT_EQ(ReadBytes(dir.File("MatrixA.txt")), c.fileA);
    EXPECT_EQ(ReadBytes(dir.File("MatrixB.txt")), c.fileB);
    EXPECT_EQ(r.value.a, c.fileA);
    EXPECT_EQ(r.value.b, c.fileB);
    EXPECT_FALSE(files.IsOpen(1));
    // A second call rewrites the same bytes.
    const Result<DisplayTexts> again = OutputToTempFile(ws, c.n, dir.path() + "/", files);
    // The folder now ends in a slash, and the same file must be reached without a second slash
    // being needed.
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value.a, r.value.a);
    EXPECT_EQ(ReadBytes(dir.File("MatrixA.txt")), c.fileA);
  }
}

TEST(OutputToTempFile, TwoByTwoSizesInBytes) {
  const EquationWorkspace ws = MakeWorkspace(2, {1, 2, 3, 4}, {5, 9});
  // Each row has two cells of 8 characters plus 2 blanks and a 3-byte line end: 2 * (2 * 10 + 3) =
  // 46.
  EXPECT_EQ(MatrixAText(ws, 2).size(), 46u);
  // Each row has 8 characters and CR LF: 2 * 10 = 20.
  EXPECT_EQ(MatrixBText(ws, 2).size(), 20u);
}

TEST(OutputToTempFile, FailuresNameThePathAndTheReason) {
  TempDir dir;
  const EquationWorkspace ws = MakeWorkspace(2, {1, 2, 3, 4}, {5, 9});
  TextFiles files;

  const Result<DisplayTexts> noFolder = OutputToTempFile(ws, 2, dir.File("gone"), files);
  EXPECT_FALSE(noFolder.ok());
  EXPECT_NE(noFolder.status.message.find(dir.File("gone/MatrixA.txt") + ": No such file"),
            std::string::npos)
      << noFolder.status.message;
  EXPECT_FALSE(files.IsOpen(1));  // the number is free for the next call

  // A directory at the name cannot be replaced by a file. A is still written first, so the message
  // must name MatrixB.txt.
  std::filesystem::create_directory(dir.File("MatrixB.txt"));  // B cannot be created
  const Result<DisplayTexts> noB = OutputToTempFile(ws, 2, dir.path(), files);
  EXPECT_FALSE(noB.ok());
  EXPECT_NE(noB.status.message.find(dir.File("MatrixB.txt")), std::string::npos);
  EXPECT_FALSE(files.IsOpen(1));

  {
    // The inner block bounds the limit's lifetime, as the test goes on to open another file for
    // writing.
    FileSizeLimit limit(20);  // MatrixA.txt needs 46 bytes
    const Result<DisplayTexts> full = OutputToTempFile(ws, 2, dir.path(), files);
    EXPECT_FALSE(full.ok());
    EXPECT_NE(full.status.message.find("MatrixA.txt: File too large"), std::string::npos)
        << full.status.message;
  }
  EXPECT_FALSE(files.IsOpen(1));

  // A number in use by the caller is reported, not reused.
  ASSERT_TRUE(files.OpenForWriting(dir.File("other.txt"), 1).ok);
  // Number 1 now belongs to other.txt, and the call must fail without closing it; the test closes
  // it itself.
  EXPECT_FALSE(OutputToTempFile(ws, 2, dir.path(), files).ok());
  files.CloseFile(1);

  // One value below the range, one above the 2 rows and one fraction. The overload with its own
  // table is used, so a busy file number cannot be the cause.
  for (double n : {0.0, 3.0, 1.5}) EXPECT_FALSE(OutputToTempFile(ws, n, dir.path()).ok()) << n;
}

// The display files are the program's own: a link planted at the name is
// replaced, not followed, and a write that fails part way keeps the old file.
TEST(OutputToTempFile, ReplacesALinkAtTheNameAndKeepsTheOldFilesWhenTheDiskIsFull) {
  TempDir dir;
  WriteBytes(dir.File("victim.txt"), "precious");
  std::filesystem::create_symlink(dir.File("victim.txt"), dir.File("MatrixA.txt"));
  // The other link holds a target with the folder in it, this one a bare name. Both lead to
  // victim.txt, so following either would overwrite "precious".
  std::filesystem::create_symlink("victim.txt", dir.File("MatrixB.txt"));
  const EquationWorkspace first = MakeWorkspace(2, {1, 2, 3, 4}, {5, 9});
  const Result<DisplayTexts> r = OutputToTempFile(first, 2, dir.path());
  ASSERT_TRUE(r.ok()) << r.status.message;
  EXPECT_EQ(ReadBytes(dir.File("victim.txt")), "precious");
  for (const char* name : {"MatrixA.txt", "MatrixB.txt"}) {
    // symlink_status looks at the entry itself. A plain is_regular_file on the path would follow a
    // link and accept it.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.File(name))))
        << name;
  }
  EXPECT_EQ(ReadBytes(dir.File("MatrixA.txt")), MatrixAText(first, 2));
  EXPECT_EQ(r.value.a, MatrixAText(first, 2));
  EXPECT_EQ(r.value.b, MatrixBText(first, 2));

  const EquationWorkspace second = MakeWorkspace(2, {-1, -2, -3, -4}, {-5, -9});
  {
    // The four minus signs add 4 bytes to the usual 46.
    FileSizeLimit limit(40);  // MatrixA.txt now needs 50 bytes
    const Result<DisplayTexts> full = OutputToTempFile(second, 2, dir.path());
    EXPECT_FALSE(full.ok());
    EXPECT_NE(full.status.message.find("MatrixA.txt: File too large"), std::string::npos)
        << full.status.message;
  }
  EXPECT_EQ(ReadBytes(dir.File("MatrixA.txt")), MatrixAText(first, 2));
  // The new B would need only 22 bytes and fit the limit, so the old content shows that the
  // failure on A ended the call.
  EXPECT_EQ(ReadBytes(dir.File("MatrixB.txt")), MatrixBText(first, 2));
  // The three entries are victim.txt, MatrixA.txt and MatrixB.txt.
  EXPECT_EQ(dir.Count(), 3);  // no temporary left behind
}

}  // namespace
}  // namespace velna
