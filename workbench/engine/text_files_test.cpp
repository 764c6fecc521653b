#include "workbench/engine/text_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "workbench/engine/testing/temp_dir.h"

namespace velna {
namespace {

TEST(TextFiles, WritesBytesAndCrLfAndReadsThemBackWhole) {
  TempDir dir;
  TextFiles files;
  const std::string path = dir.File("out.txt");
  ASSERT_TRUE(files.OpenForWriting(path, 1).ok);
  EXPECT_TRUE(files.WriteText(1, "ab").ok);
  EXPECT_TRUE(files.WriteLine(1, "c").ok);
  EXPECT_TRUE(files.WriteLine(1, "").ok);
  EXPECT_TRUE(files.WriteLine(1, "\r").ok);
  ASSERT_TRUE(files.CloseFile(1).ok);
  EXPECT_EQ(ReadBytes(path), "abc\r\n\r\n\r\r\n");

  ASSERT_TRUE(files.OpenForReading(path, 1).ok);
  std::string content;
  ASSERT_TRUE(files.ReadWholeFile(1, content).ok);
  EXPECT_EQ(content, "abc\r\n\r\n\r\r\n");
  EXPECT_TRUE(files.CloseFile(1).ok);
  EXPECT_FALSE(files.IsOpen(1));

  // Opening for writing empties an existing file.
  ASSERT_TRUE(files.OpenForWriting(path, 1).ok);
  ASSERT_TRUE(files.CloseFile(1).ok);
  EXPECT_EQ(ReadBytes(path), "");
}

TEST(TextFiles, ReadFieldSplitsAtCommasAndLineEnds) {
  const struct {
    const char* content;
    std::vector<std::string> fields;  // then the end of the file
  } cases[] = {
      {"1,2,\r\nabc\r\n", {"1", "2", "", "abc"}},
      {"  x , y\n", {"x ", "y"}},
      {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
      {",,", {"", ""}},
      {"\n\n", {"", ""}},
      {"   ", {""}},
      {"", {}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.content)));
    const std::string path = dir.File("fields.txt");
    WriteBytes(path, c.content);
    TextFiles files;
    ASSERT_TRUE(files.OpenForReading(path, 1).ok);
    std::string field;
    for (const std::string& want : c.fields) {
      ASSERT_TRUE(files.ReadField(1, field).ok);
      EXPECT_EQ(field, want);
    }
    const Status end = files.ReadField(1, field);
    EXPECT_FALSE(end.ok);
    EXPECT_NE(end.message.find("past end"), std::string::npos) << end.message;
  }
}

TEST(TextFiles, FailuresComeBackWithThePathAndTheReason) {
  TempDir dir;
  TextFiles files;
  const std::string missing = dir.File("missing.txt");
  const struct {
    const char* name;
    Status status;
    const char* mentions;
  } cases[] = {
      {"read a missing file", files.OpenForReading(missing, 1), "missing.txt: No such file"},
      {"create in a missing folder", files.OpenForWriting(dir.File("no/x.txt"), 1),
       "no/x.txt: No such file"},
      {"number 0", files.OpenForWriting(dir.File("a"), 0), "Bad file number 0"},
      {"number 256", files.OpenForWriting(dir.File("a"), 256), "Bad file number 256"},
      {"close what is not open", files.CloseFile(3), "file number 3 is not open"},
      {"write what is not open", files.WriteText(3, "x"), "not open"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.status.ok) << c.name;
    EXPECT_NE(c.status.message.find(c.mentions), std::string::npos) << c.status.message;
  }
  // Wrong direction and a number already in use.
  ASSERT_TRUE(files.OpenForWriting(dir.File("w.txt"), 1).ok);
  std::string text;
  EXPECT_FALSE(files.ReadField(1, text).ok);
  EXPECT_FALSE(files.ReadWholeFile(1, text).ok);
  EXPECT_FALSE(files.OpenForReading(dir.File("w.txt"), 1).ok);
  ASSERT_TRUE(files.OpenForReading(dir.File("w.txt"), 2).ok);
  EXPECT_NE(files.WriteLine(2, "x").message.find("Bad file mode"), std::string::npos);
}

TEST(TextFiles, AWriteThatDoesNotFitIsReportedAtTheLatestOnClose) {
  TempDir dir;
  TextFiles files;
  ASSERT_TRUE(files.OpenForWriting(dir.File("big.txt"), 1).ok);
  FileSizeLimit limit(10);
  const Status wrote = files.WriteText(1, std::string(100000, 'x'));
  const Status closed = files.CloseFile(1);
  EXPECT_FALSE(wrote.ok && closed.ok);
  EXPECT_NE((wrote.ok ? closed : wrote).message.find("big.txt: File too large"), std::string::npos);
  EXPECT_FALSE(files.IsOpen(1));
}

TEST(ReplaceFileAtomically, ReplacesOnlyOnceTheNewFileIsComplete) {
  TempDir dir;
  const std::string path = dir.File("w.vln");
  ASSERT_TRUE(ReplaceFileAtomically(path, "first").ok);
  EXPECT_EQ(ReadBytes(path), "first");
  ASSERT_TRUE(ReplaceFileAtomically(path, "second\r\n").ok);
  EXPECT_EQ(ReadBytes(path), "second\r\n");
  {
    FileSizeLimit limit(4);  // the new file cannot be written in full
    const Status s = ReplaceFileAtomically(path, "third, much longer");
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find(path), std::string::npos) << s.message;
  }
  EXPECT_EQ(ReadBytes(path), "second\r\n");
  EXPECT_EQ(dir.Count(), 1);  // no temporary left behind

  std::filesystem::create_directory(dir.File("folder"));
  EXPECT_FALSE(ReplaceFileAtomically(dir.File("folder"), "x").ok);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
  EXPECT_FALSE(ReplaceFileAtomically(dir.File("none/x.vln"), "x").ok);
  EXPECT_EQ(dir.Count(), 2);
}

}  // namespace
}  // namespace velna
