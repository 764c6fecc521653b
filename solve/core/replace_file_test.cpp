/*
 * Checks ReplaceFile and the two-step FileReplacement on real files, with a TestTempDir in each
 * test. Besides the status and the content, the tests count the entries left in the folder, so a
 * forgotten temporary file shows up as one too many. Modes, owners, symbolic links, pipes and
 * refusals are checked through the file system itself. Two tests need root and are skipped without
 * it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "solve/core/replace_file.h"
#include "solve/core/testing/temp_dir.h"

namespace solve {
namespace {

namespace fs = std::filesystem;

// Counts direct entries of every kind, links and folders included. The iterator leaves out only
// "." and "..", so the hidden .solve- temporaries are counted too.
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
  // The file exists now, so this call takes the path through CheckReplaceable and CopyOwnerAndMode
  // that the first one skipped.
  status = ReplaceFile(dir.Path("out.dat"), "2\r\n3\r\n");
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(dir.Read("out.dat"), "2\r\n3\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("out.dat").c_str(), &st), 0);
  // With a umask of 022 the temporary starts as 0644; fchmod then gives it the old file's 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FileCount(dir.root()), 1);
}

TEST(ReplaceFileTest, FailuresLeaveTheOldFileAndNoTemporary) {
  TestTempDir dir;
  dir.Write("locked.dat", "old\r\n");
  ::chmod(dir.Path("locked.dat").c_str(), 0444);
  fs::create_directory(dir.Path("folder"));
  // Each case stops at a different point: 0444 has no write bit, which is refused even for root;
  // the folder fails the S_ISDIR check; the missing folder passes as a new file until the
  // temporary cannot be created in it; the empty path is turned away at the start of Prepare.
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
  // The two entries are locked.dat and folder.
  EXPECT_EQ(FileCount(dir.root()), 2);
}

// Between Prepare and Commit the old file (or its absence) is what readers
// see; a replacement dropped without a Commit leaves no temporary behind.
TEST(FileReplacementTest, TheOldFileStaysUntilTheCommit) {
  for (const bool existing : {true, false}) {
    for (const bool commit : {true, false}) {
      SCOPED_TRACE(std::string(existing ? "existing" : "new") +
                   (commit ? ", committed" : ", dropped"));
      TestTempDir dir;
      if (existing) dir.Write("out.dat", "old\r\n");
      {
        // The inner scope ends this object's life before the final checks, so its destructor has
        // already removed an uncommitted temporary by then.
        FileReplacement next;
        const Status prepared = next.Prepare(dir.Path("out.dat"), "new\r\n");
        ASSERT_TRUE(prepared.ok) << prepared.message;
        EXPECT_EQ(dir.Read("out.dat"), existing ? "old\r\n" : "<missing>");
        EXPECT_EQ(FileCount(dir.root()), existing ? 2 : 1);  // the temporary beside it
        if (commit) {
          const Status committed = next.Commit();
          ASSERT_TRUE(committed.ok) << committed.message;
        }
      }
      EXPECT_EQ(dir.Read("out.dat"), commit ? "new\r\n" : existing ? "old\r\n" : "<missing>");
      // Only a new file that was dropped leaves the folder empty.
      EXPECT_EQ(FileCount(dir.root()), commit || existing ? 1 : 0);
    }
  }
}

TEST(ReplaceFileTest, KeepsTheModeOfTheFileItReplaces) {
  TestTempDir dir;
  // Every mode here has a write bit, since a file without one is refused. 0755 has execute bits
  // that a file created with 0666 never gets, so they must be copied.
  for (const mode_t mode : {0600, 0640, 0755, 0660}) {
    // The trace prints the mode in decimal: 0600 appears as 384.
    SCOPED_TRACE(mode);
    dir.Write("out.dat", "old");
    ASSERT_EQ(::chmod(dir.Path("out.dat").c_str(), mode), 0);
    const Status status = ReplaceFile(dir.Path("out.dat"), "new");
    ASSERT_TRUE(status.ok) << status.message;
    EXPECT_EQ(dir.Read("out.dat"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(dir.Path("out.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
  EXPECT_EQ(FileCount(dir.root()), 1);
}

TEST(ReplaceFileTest, KeepsTheOwnerWhereTheProcessMaySetIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TestTempDir dir;
  dir.Write("out.dat", "old");
  // A file created by root belongs to root, so finding 65534 afterwards shows that the replacement
  // was given the old owner.
  ASSERT_EQ(::chown(dir.Path("out.dat").c_str(), 65534, 65534), 0);
  const Status status = ReplaceFile(dir.Path("out.dat"), "new");
  ASSERT_TRUE(status.ok) << status.message;
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("out.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

TEST(ReplaceFileTest, FollowsASymbolicLinkToItsTarget) {
  TestTempDir dir;
  dir.Write("real.dat", "old");
  ::chmod(dir.Path("real.dat").c_str(), 0600);
  fs::create_symlink(dir.Path("real.dat"), dir.Path("link.dat"));
  // This link holds a bare name, which must be resolved from the link's own folder and not from
  // the working directory.
  fs::create_symlink("real.dat", dir.Path("relative.dat"));
  Status status = ReplaceFile(dir.Path("link.dat"), "new");
  ASSERT_TRUE(status.ok) << status.message;
  // A rename onto the link's own path would have left a regular file here.
  EXPECT_TRUE(fs::is_symlink(dir.Path("link.dat")));
  EXPECT_EQ(dir.Read("real.dat"), "new");
  status = ReplaceFile(dir.Path("relative.dat"), "newer");
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_TRUE(fs::is_symlink(dir.Path("relative.dat")));
  EXPECT_EQ(dir.Read("real.dat"), "newer");
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("real.dat").c_str(), &st), 0);
  // The mode comes from the file behind the link, not from the link itself.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // A link to nowhere is not turned into a file of its own.
  fs::create_symlink(dir.Path("gone.dat"), dir.Path("dangling.dat"));
  // The link itself exists, so lstat succeeds; the error comes from realpath.
  status = ReplaceFile(dir.Path("dangling.dat"), "new");
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.message, "No such file or directory");
  EXPECT_TRUE(fs::is_symlink(dir.Path("dangling.dat")));
  // real.dat and the three links; gone.dat was not created.
  EXPECT_EQ(FileCount(dir.root()), 4);
}

TEST(ReplaceFileTest, RefusesWhatIsNotARegularFileBeforeOpeningIt) {
  TestTempDir dir;
  ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0644), 0);
  fs::create_symlink(dir.Path("pipe"), dir.Path("link-to-pipe"));
  // A reader held open keeps a write into the pipe from blocking, so a
  // regression shows as a failed check rather than a hung test.
  const int reader = ::open(dir.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const std::string& path :
       {dir.Path("pipe"), dir.Path("link-to-pipe"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    const Status status = ReplaceFile(path, "discarded");
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, "Not a regular file");
  }
  char byte = 0;
  // With no writer, an empty pipe reads as end of file, 0; a byte left in it would give 1.
  EXPECT_EQ(::read(reader, &byte, 1), 0);  // nothing went into the pipe
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(dir.Path("pipe")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(FileCount(dir.root()), 2);
}

TEST(ReplaceFileTest, ALongNameKeepsItsTemporaryWithinTheNameLimit) {
  TestTempDir dir;
  // Where names may have 255 bytes, 250 fits, but a temporary that added the 7 characters of
  // ".solve-" to it would not.
  const std::string name(250, 'n');
  for (const char* content : {"first", "second"}) {
    const Status status = ReplaceFile(dir.Path(name), content);
    ASSERT_TRUE(status.ok) << status.message;
    EXPECT_EQ(dir.Read(name), content);
  }
  EXPECT_EQ(FileCount(dir.root()), 1);
}

// Root passes every permission check, so the check for another user's file
// runs in a child that has become an ordinary user.
TEST(ReplaceFileTest, RefusesAFileTheUserMayNotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an ordinary user";
  TestTempDir dir;
  // Anyone may create and rename files in this folder, so a refusal can only come from the check
  // on the file itself.
  ASSERT_EQ(::chmod(dir.root().c_str(), 0777), 0);
  dir.Write("theirs.dat", "old");
  // 0644 has a write bit, so the mode test passes and faccessat has to refuse.
  ASSERT_EQ(::chmod(dir.Path("theirs.dat").c_str(), 0644), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because setgid needs the rights that setuid gives up. Exit code 2
    // tells a failed switch from a failed check, and _exit ends the child without running
    // destructors or the remaining tests.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const Status status = ReplaceFile(dir.Path("theirs.dat"), "new");
    ::_exit(!status.ok && status.message == "Permission denied" ? 0 : 1);
  }
  int wstatus = 0;
  ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
  EXPECT_EQ(dir.Read("theirs.dat"), "old");
  EXPECT_EQ(FileCount(dir.root()), 1);
}

}  // namespace
}  // namespace solve
