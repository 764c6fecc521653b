#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "solve/core/replace_file.h"
#include "solve/core/testing/temp_dir.h"

namespace solve {
namespace {

namespace fs = std::filesystem;

int FileCount(const fs::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

TEST(ReplaceFileTest, CreatesOrReplacesAndLeavesNoTemporaryBehind) {
  TestTempDir dir;
  Status status = ReplaceFile(dir.Path("out.dat"), "1\r\n");
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(dir.Read("out.dat"), "1\r\n");

  ::chmod(dir.Path("out.dat").c_str(), 0640);
  status = ReplaceFile(dir.Path("out.dat"), "2\r\n3\r\n");
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(dir.Read("out.dat"), "2\r\n3\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("out.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FileCount(dir.root()), 1);
}

TEST(ReplaceFileTest, FailuresLeaveTheOldFileAndNoTemporary) {
  TestTempDir dir;
  dir.Write("locked.dat", "old\r\n");
  ::chmod(dir.Path("locked.dat").c_str(), 0444);
  fs::create_directory(dir.Path("folder"));
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir.Path("locked.dat"), "Permission denied"},
      {dir.Path("folder"), "Is a directory"},
      {dir.Path("no-such-folder/out.dat"), "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Status status = ReplaceFile(c.path, "new\r\n");
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, c.reason);
  }
  EXPECT_EQ(dir.Read("locked.dat"), "old\r\n");
  EXPECT_EQ(FileCount(dir.root()), 2);
}

TEST(ReplaceFileTest, FollowsASymbolicLinkAndWritesDevicesInPlace) {
  TestTempDir dir;
  dir.Write("real.dat", "old");
  fs::create_symlink(dir.Path("real.dat"), dir.Path("link.dat"));
  Status status = ReplaceFile(dir.Path("link.dat"), "new");
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_TRUE(fs::is_symlink(dir.Path("link.dat")));
  EXPECT_EQ(dir.Read("real.dat"), "new");

  status = ReplaceFile("/dev/null", "discarded");
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace solve
