// The one policy for the files the program reads and writes: what kind of target is replaced,
// written into or refused, what is left behind by a failure, and what a reader refuses.
#include "fileio/fileio.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/formfile/temp_folder.h"
#include "tests/support/fifo.h"

// fsync fails with this errno while it is non-zero, so that a failing disk can be shown.
static std::atomic<int> g_failSync{0};

// Defined in the test binary, where the dynamic linker finds it ahead of the C library's, so syncs
// made by the tested code come through here. While g_failSync holds an errno the call fails with
// it and nothing is synced.
extern "C" int fsync(int fd) {
  if (const int error = g_failSync.load()) {
    errno = error;
    return -1;
  }
  using Fsync = int (*)(int);
  // RTLD_NEXT looks for the definition after this one; calling fsync by name would recurse. The
  // static is looked up once, and a null result is answered as a successful sync.
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  return real ? real(fd) : 0;
}

namespace larkspur::fileio {
namespace {

namespace fs = std::filesystem;
using larkspur::support::FifoReader;
using larkspur::testing::TempFolder;

// Directory iteration has no fixed order, so the names are sorted to compare with a list. Links
// count under their own names, dangling ones too, and subfolders are not entered.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The count includes the descriptor the iterator itself holds open on the folder, so only the
// difference between two calls means something, not the number itself.
int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Links are followed, so a link gives its target's mode. The mask drops the file type and keeps
// the permission bits with setuid, setgid and sticky.
mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

class FileIo : public ::testing::Test {
 protected:
  // The umask is set so that the mode of a new file does not depend on who runs the tests: 0666
  // without 022 is 0644. It belongs to the whole process, hence the saved old value.
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty()) << "cannot make a temporary folder";
    oldMask = ::umask(022);
  }
  void TearDown() override {
    ::umask(oldMask);
    // A fatal assertion may end a test while syncs still fail; without this the tests after it
    // would fail too.
    g_failSync = 0;
  }
  TempFolder dir;
  mode_t oldMask = 0;
};

TEST_F(FileIo, RegularFilesAndLinksAreReplacedWholeAndNothingIsLeftBeside) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&)> setUp;
    const char* target;       // what is written to
    const char* holder;       // the file that holds the bytes afterwards
    mode_t mode;              // its permissions afterwards
    std::vector<std::string> names;  // what the folder holds afterwards
  };
  const std::vector<Case> cases{
      {"a new file gets 0666 less the umask", [](const TempFolder&) {}, "out", "out", 0644,
       {"out"}},
      {"a file being replaced keeps its mode",
       [](const TempFolder& d) {
         d.Write("out", "old");
         // 0640 differs from the 0644 a new file would get, so a replacement that lost the old
         // mode shows.
         fs::permissions(d / "out", fs::perms(0640));
       },
       "out", "out", 0640, {"out"}},
      {"a link is followed and stays",
       [](const TempFolder& d) {
         d.Write("real", "old");
         fs::create_symlink("real", d / "out");
       },
       "out", "real", 0644, {"out", "real"}},
      {"a chain of links, one of them dangling at the end",
       [](const TempFolder& d) {
         // out leads to middle and middle to real, which does not exist yet: the write has to
         // create real at the end of the chain and leave both links alone.
         fs::create_symlink("middle", d / "out");
         fs::create_symlink("real", d / "middle");
       },
       "out", "real", 0644, {"middle", "out", "real"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so each starts by emptying it. remove_all takes away a link
    // itself, not what it points to.
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    c.setUp(dir);
    Error error;
    ASSERT_TRUE(WriteFileAtomically((dir / c.target).string(), "new bytes", error)) << error.text;
    // Read through the holder, not the target: had the link been replaced instead of followed,
    // real would still say "old" or be missing.
    EXPECT_EQ(TempFolder::Read(dir / c.holder), "new bytes");
    EXPECT_FALSE(fs::is_symlink(dir / c.holder));
    EXPECT_EQ(ModeOf(dir / c.holder), c.mode);
    // The full listing also catches a temporary file left beside the target.
    EXPECT_EQ(Names(dir.path()), c.names);
  }
}

TEST_F(FileIo, AFifoIsWrittenIntoAndOtherKindsAreRefused) {
  const fs::path fifo = dir / "pipe";
  // The reader has to be there before the write, since opening a FIFO for writing normally waits
  // until someone reads it.
  FifoReader reader(fifo);
  ASSERT_EQ(reader.error(), "");
  Error error;
  ASSERT_TRUE(WriteFileAtomically(fifo.string(), "into the pipe", error)) << error.text;
  EXPECT_EQ(reader.Stop(), "into the pipe");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));

  fs::create_directory(dir / "folder");
  // The empty name must stay last: the message checked after the loop is the one left by the final
  // round.
  for (const std::string& target : {(dir / "folder").string(), (dir / "folder").string() + "/",
                                    std::string()}) {
    SCOPED_TRACE(target);
    EXPECT_FALSE(WriteFileAtomically(target, "x", error));
    EXPECT_FALSE(error.text.empty());
  }
  EXPECT_NE(error.text.find("not a file name"), std::string::npos) << error.text;
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder", "pipe"}));
}

TEST_F(FileIo, NothingReachesTheTargetBeforeTheCommit) {
  dir.Write("out", "old");
  {
    // The inner scope ends the pending file's life without a commit, so its destructor has to
    // clean up.
    PendingFile file;
    Error error;
    ASSERT_TRUE(file.Open((dir / "out").string(), error)) << error.text;
    ASSERT_TRUE(file.Write("new", error)) << error.text;
    EXPECT_EQ(TempFolder::Read(dir / "out"), "old");
  }  // dropped without a commit
  EXPECT_EQ(TempFolder::Read(dir / "out"), "old");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out"});

  // A target that became something else than a file meanwhile is not replaced.
  PendingFile replaced;
  Error error;
  // Nothing is called late at this point, so Open has no reason to refuse. The FIFO made next can
  // only be noticed by Commit.
  ASSERT_TRUE(replaced.Open((dir / "late").string(), error)) << error.text;
  ASSERT_EQ(::mkfifo((dir / "late").c_str(), 0600), 0) << std::strerror(errno);
  EXPECT_FALSE(replaced.Commit(error));
  EXPECT_NE(error.text.find("a FIFO"), std::string::npos) << error.text;
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "late")));
  fs::remove(dir / "late");

  // A device's bytes wait for the commit too.
  FifoReader reader(dir / "pipe");
  ASSERT_EQ(reader.error(), "");
  PendingFile device;
  ASSERT_TRUE(device.Open((dir / "pipe").string(), error)) << error.text;
  EXPECT_TRUE(device.IntoDevice());
  ASSERT_TRUE(device.Write("later", error));
  device.Discard();
  // An empty result shows that the bytes given to Write were held back and then dropped by
  // Discard, not sent on.
  EXPECT_EQ(reader.Stop(), "");
}

TEST_F(FileIo, AFailedSyncClosesTheFileAndLeavesTheOldOne) {
  dir.Write("out", "old");
  const int before = OpenDescriptors();
  g_failSync = EIO;
  Error error;
  EXPECT_FALSE(WriteFileAtomically((dir / "out").string(), "new", error));
  // Switched off before the checks, so that only the write above meets the failing sync.
  g_failSync = 0;
  EXPECT_EQ(error.number, EIO);
  // Equal counts mean the failure path closed the descriptor it had opened.
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(TempFolder::Read(dir / "out"), "old");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out"});
}

TEST_F(FileIo, APendingFolderAppearsWholeOnCommit) {
  const fs::path nested = dir / "a" / "b" / "c";
  {
    PendingFolder folder;
    Error error;
    ASSERT_TRUE(folder.Open(nested.string(), error)) << error.text;
    // While the folder is pending, files are made under Staging(); the final path does not exist,
    // and neither do its missing parents a and b.
    ASSERT_TRUE(WriteFileAtomically((fs::path(folder.Staging()) / "f").string(), "1", error));
    EXPECT_FALSE(fs::exists(dir / "a"));
  }  // dropped: nothing stays
  EXPECT_TRUE(fs::is_empty(dir.path()));

  PendingFolder folder;
  Error error;
  ASSERT_TRUE(folder.Open(nested.string(), error)) << error.text;
  ASSERT_TRUE(WriteFileAtomically((fs::path(folder.Staging()) / "f").string(), "1", error));
  ASSERT_TRUE(folder.Commit(error)) << error.text;
  EXPECT_EQ(TempFolder::Read(nested / "f"), "1");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a"});

  // An existing folder is used as it is; a file in the way is refused.
  PendingFolder existing;
  ASSERT_TRUE(existing.Open(nested.string(), error)) << error.text;
  // With the folder already there, Staging() is the target itself, so files written to it are in
  // place at once and do not wait for a commit.
  EXPECT_EQ(existing.Staging(), nested.string());
  EXPECT_FALSE(existing.Open((nested / "f").string(), error));
  // Here f is a regular file in the middle of the path, so g cannot be made below it.
  EXPECT_FALSE(existing.Open((nested / "f" / "g").string(), error));
}

TEST_F(FileIo, ReadingTakesOnlyRegularFilesUpToTheLimit) {
  dir.Write("small", "12345");
  fs::create_directory(dir / "folder");
  // A FIFO that nobody writes to: a plain open would wait for a writer.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0) << std::strerror(errno);
  struct Case {
    std::string path;
    size_t limit;
    const char* reason;  // empty: read
  };
  // The limit is inclusive: five bytes pass a limit of 5 and fail a limit of 4.
  const std::vector<Case> cases{
      {(dir / "small").string(), 5, ""},
      {(dir / "small").string(), 4, "larger than 4 bytes"},
      {(dir / "folder").string(), 100, "it is a folder"},
      {(dir / "pipe").string(), 100, "it is a FIFO, not a regular file"},
      {"/dev/zero", 100, "it is a character device, not a regular file"},
      {(dir / "missing").string(), 100, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The old content must be gone after a refused read, so that a caller who ignores the result
    // does not take it for the file's.
    std::string out = "stale";
    Error error;
    bool read = false;
    EXPECT_TRUE(larkspur::support::ReturnsWithoutAWriter(
        dir / "pipe", [&] { read = ReadRegularFile(c.path, c.limit, out, error); }))
        << "waited for a writer";
    EXPECT_EQ(read, c.reason[0] == '\0');
    if (read) {
      EXPECT_EQ(out, "12345");
    } else {
      EXPECT_NE(error.text.find(c.reason), std::string::npos) << error.text;
      EXPECT_EQ(out, "");
    }
  }
}

// Only a regular file is opened: what else a path names is refused by looking at it, since
// opening a device can act on it. Every open of a watched path shows as an inotify event, and
// the read of the regular file is the check that one is seen.
TEST_F(FileIo, ReadingOpensNothingButARegularFileAndSaysWhatItFound) {
  dir.Write("small", "12345");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0) << std::strerror(errno);
  fs::create_symlink("pipe", dir / "to-pipe");
  using Cause = Error::Cause;
  struct Case {
    const char* path;
    const char* watched;  // empty: nothing there to watch
    bool read;
    Cause cause;
  };
  const std::vector<Case> cases{
      {"small", "small", true, Cause::Other},
      {"folder", "folder", false, Cause::NotRegular},
      {"pipe", "pipe", false, Cause::NotRegular},
      {"to-pipe", "pipe", false, Cause::NotRegular},
      {"missing", "", false, Cause::Missing},
      {"small/below", "", false, Cause::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0) << "cannot watch for opens: " << std::strerror(errno);
    if (c.watched[0] != '\0') {
      ASSERT_GE(::inotify_add_watch(watch, (dir / c.watched).c_str(), IN_OPEN), 0)
          << std::strerror(errno);
    }
    std::string out;
    Error error;
    EXPECT_EQ(ReadRegularFile((dir / c.path).string(), 100, out, error), c.read) << error.text;
    if (!c.read) {
      EXPECT_EQ(error.cause, c.cause) << error.text;
    }
    char events[4096];
    EXPECT_EQ(::read(watch, events, sizeof events) > 0, c.read) << "opened only if read";
    ::close(watch);
  }
}

}  // namespace
}  // namespace larkspur::fileio
