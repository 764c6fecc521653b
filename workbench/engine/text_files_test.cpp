/*
 * Runs the numbered file table, the field reader and the two atomic replace functions against real
 * files, pipes, links and folders. Each test works in its own TempDir, so dir.Count() at the end
 * shows whether a temporary was left behind. Failures are checked through the returned Status,
 * usually by looking for the path and the reason in its message, and then by reading back what was
 * there before. Checks that depend on file ownership or on becoming another user need root and are
 * skipped without it.
 */
#include "workbench/engine/text_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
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
  // The text is itself a CR, which must pass through unchanged before the line's own CR LF: 13,
  // 13, 10. Any tidying of line ends would show up here.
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

// The first case is the shape of a row of A in a workspace file: the comma after the last value is
// consumed, so the CR LF that follows yields an empty field, which ParseWorkspaceFile uses to
// detect the row end. Only leading blanks are dropped, so "  x ," gives "x " with its trailing
// blank. Three blanks still count as one empty field, because there was something to consume,
// while an empty file gives none.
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
    // PrintToString escapes control characters, so a failing case shows its CR and LF as \r and
    // \n.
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
    // One read beyond the expected fields shows that no extra field follows. For ",," the second
    // comma is consumed with the second field, which leaves nothing for a third.
    const Status end = files.ReadField(1, field);
    EXPECT_FALSE(end.ok);
    EXPECT_NE(end.message.find("past end"), std::string::npos) << end.message;
  }
}

TEST(TextFiles, FailuresComeBackWithThePathAndTheReason) {
  TempDir dir;
  TextFiles files;
  const std::string missing = dir.File("missing.txt");
  // The calls run in order while the array is being initialized, all on the same table. The first
  // two fail with number 1, and the open after the loop takes number 1 again, so a failed open
  // must not keep its number.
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
  // Number 1 still has this file open for writing. Opening it again as number 2 works because the
  // number is what must be unique, not the path.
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
  // Output may sit in a buffer, so the write itself can succeed and the error appear only when
  // CloseFile flushes. Either call may report it, but both must not succeed.
  EXPECT_FALSE(wrote.ok && closed.ok);
  EXPECT_NE((wrote.ok ? closed : wrote).message.find("big.txt: File too large"), std::string::npos);
  // The number is free again even though the data could not be written.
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
  // The old bytes are still there because the failure came while the temporary was being filled,
  // before the rename.
  EXPECT_EQ(ReadBytes(path), "second\r\n");
  EXPECT_EQ(dir.Count(), 1);  // no temporary left behind

  std::filesystem::create_directory(dir.File("folder"));
  EXPECT_FALSE(ReplaceFileAtomically(dir.File("folder"), "x").ok);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
  EXPECT_FALSE(ReplaceFileAtomically(dir.File("none/x.vln"), "x").ok);
  // The two entries are w.vln and the folder, so neither refused call left a temporary.
  EXPECT_EQ(dir.Count(), 2);
}

namespace fs = std::filesystem;

// The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
// gives 0, which equals none of the modes compared below. Links are followed.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ReplaceFileAtomically, KeepsTheModeAndWritesThroughALinkToItsTarget) {
  TempDir dir;
  const std::string path = dir.File("w.vln");
  // 0660 matters most: a common umask of 022 would turn it into 0640 on a newly created file, so
  // the mode has to be set on the replacement explicitly.
  for (const mode_t mode : {0600, 0640, 0755, 0660}) {
    SCOPED_TRACE(mode);
    WriteBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const Status s = ReplaceFileAtomically(path, "new");
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(ModeOf(path), mode);
  }

  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  fs::create_symlink(path, dir.File("absolute.vln"));
  // This target is relative to the folder holding the link, not to the process's working
  // directory.
  fs::create_symlink("w.vln", dir.File("relative.vln"));
  for (const char* link : {"absolute.vln", "relative.vln"}) {
    SCOPED_TRACE(link);
    // The link's own name is the content, so the second round cannot pass on bytes left by the
    // first.
    const Status s = ReplaceFileAtomically(dir.File(link), link);
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_TRUE(fs::is_symlink(dir.File(link)));
    EXPECT_EQ(ReadBytes(path), link);
    EXPECT_EQ(ModeOf(path), 0600u);
  }
  EXPECT_EQ(dir.Count(), 3);
}

TEST(ReplaceFileAtomically, KeepsTheOwnerWhereTheProcessMaySetIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempDir dir;
  const std::string path = dir.File("w.vln");
  WriteBytes(path, "old");
  // The test runs as root, so a replacement that kept its creator's ids would show 0 here instead
  // of 65534.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(ReplaceFileAtomically(path, "new").ok);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

// Each refusal names the path and the reason and leaves what was there.
TEST(ReplaceFileAtomically, RefusesReadOnlyFilesAndWhatIsNotARegularFile) {
  TempDir dir;
  WriteBytes(dir.File("locked.vln"), "old");
  ASSERT_EQ(::chmod(dir.File("locked.vln").c_str(), 0444), 0);  // read-only even for root
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
  fs::create_symlink(dir.File("pipe"), dir.File("link-to-pipe"));
  fs::create_symlink(dir.File("gone.vln"), dir.File("dangling"));
  fs::create_directory(dir.File("folder"));
  // A reader held open keeps a write into the pipe from blocking, so a
  // regression shows as a failed check rather than a hung test.
  const int reader = ::open(dir.File("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir.File("locked.vln"), "Permission denied"},
      {dir.File("pipe"), "Not a regular file"},
      {dir.File("link-to-pipe"), "Not a regular file"},
      {"/dev/null", "Not a regular file"},
      {dir.File("folder"), "Is a directory"},
      {dir.File("dangling"), "No such file or directory"},
      {dir.File("none/x.vln"), "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Status s = ReplaceFileAtomically(c.path, "new");
    EXPECT_FALSE(s.ok);
    // The message must carry the path as the caller gave it, even where a link leads elsewhere.
    EXPECT_NE(s.message.find(c.path + ": " + c.reason), std::string::npos) << s.message;
  }
  char byte = 0;
  // A read of 0 means the pipe is empty and no writer has it open; with a writer still attached,
  // the nonblocking read would return -1.
  EXPECT_EQ(::read(reader, &byte, 1), 0);  // nothing went into the pipe
  ::close(reader);
  EXPECT_EQ(ReadBytes(dir.File("locked.vln")), "old");
  EXPECT_TRUE(fs::is_fifo(dir.File("pipe")));
  EXPECT_TRUE(fs::is_symlink(dir.File("dangling")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // The five are locked.vln, pipe, link-to-pipe, dangling and folder. The target of the dangling
  // link was not created.
  EXPECT_EQ(dir.Count(), 5);
}

// Root passes every permission check, so the check for another user's file
// runs in a child that has become an ordinary user.
TEST(ReplaceFileAtomically, RefusesAFileTheUserMayNotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an ordinary user";
  TempDir dir;
  // Everyone may create and rename files in the folder, so the refusal has to come from the
  // permissions of the file itself.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string path = dir.File("theirs.vln");
  WriteBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it runs no destructors and cannot remove the folder the
  // parent still checks. Exit code 2 means the switch of user failed, 1 a wrong result, 0 the
  // expected refusal.
  if (child == 0) {
    // The group is changed first, because after setuid the process no longer has the right to
    // change it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const Status s = ReplaceFileAtomically(path, "new");
    ::_exit(!s.ok && s.message.find(path + ": Permission denied") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(dir.Count(), 1);
}

TEST(ReplaceFileAtomically, ALongNameKeepsItsTemporaryWithinTheNameLimit) {
  TempDir dir;
  // Common file systems allow 255 bytes in a name, so a temporary named by adding more than five
  // characters to this one could not be created.
  const std::string path = dir.File(std::string(250, 'n'));
  for (const char* content : {"first", "second"}) {
    const Status s = ReplaceFileAtomically(path, content);
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(ReadBytes(path), content);
  }
  EXPECT_EQ(dir.Count(), 1);
}

// A file of the program's own is replaced whatever stands at its name: a link
// is not followed, so the file it points to is left alone.
TEST(ReplaceOwnFile, ReplacesALinkOrPipeAtTheNameRatherThanWritingThroughIt) {
  TempDir dir;
  WriteBytes(dir.File("elsewhere.txt"), "precious");
  fs::create_symlink(dir.File("elsewhere.txt"), dir.File("own.txt"));
  ASSERT_EQ(::mkfifo(dir.File("own-pipe.txt").c_str(), 0644), 0);
  for (const char* name : {"own.txt", "own-pipe.txt", "new.txt"}) {
    SCOPED_TRACE(name);
    const Status s = ReplaceOwnFile(dir.File(name), "mine");
    ASSERT_TRUE(s.ok) << s.message;
    // symlink_status looks at the name itself; following the link would accept own.txt even if it
    // were still a link to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.File(name))));
    EXPECT_EQ(ReadBytes(dir.File(name)), "mine");
  }
  EXPECT_EQ(ReadBytes(dir.File("elsewhere.txt")), "precious");
  EXPECT_EQ(dir.Count(), 4);
}

TEST(TextFiles, OpenForReadingRefusesWhatIsNotARegularFileOrTooLarge) {
  TempDir dir;
  WriteBytes(dir.File("ten.txt"), "0123456789");
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
  fs::create_directory(dir.File("folder"));
  // Ten bytes against a limit of 9 is the smallest excess. /dev/zero never ends, so it must be
  // refused by its type rather than read.
  const struct {
    std::string path;
    std::size_t limit;
    const char* mentions;
  } cases[] = {
      {dir.File("ten.txt"), 9, "it is larger than 9 bytes"},
      {dir.File("pipe"), 100, "Not a regular file"},
      {"/dev/zero", 100, "Not a regular file"},
      {dir.File("folder"), 100, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TextFiles files;
    // Run aside with a time limit: a regression would wait for a writer.
    auto opened =
        std::async(std::launch::async, [&] { return files.OpenForReading(c.path, 1, c.limit); });
    // get() below waits without a limit, so a stuck open must first be released by opening the
    // other end of the pipe; otherwise the failure would be recorded but the test would still
    // hang.
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "OpenForReading is still waiting";
      ::close(::open(c.path.c_str(), O_WRONLY | O_NONBLOCK));  // let it go
    }
    const Status s = opened.get();
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find(c.path + ": " + c.mentions), std::string::npos) << s.message;
    EXPECT_FALSE(files.IsOpen(1));
  }
  TextFiles files;
  ASSERT_TRUE(files.OpenForReading(dir.File("ten.txt"), 1, 10).ok);  // exactly the limit
  std::string content;
  ASSERT_TRUE(files.ReadWholeFile(1, content).ok);
  EXPECT_EQ(content, "0123456789");
}

}  // namespace
}  // namespace velna
