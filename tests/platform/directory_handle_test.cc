// Folders held open: every call stays in the held folder, never follows a link at the
// entry name, never blocks on a FIFO, and never replaces a file it was not asked to.
#include "platform/directory_handle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "support/sandbox.h"

namespace platform {
namespace {

using testsupport::SandboxTest;

// Runs DirectoryHandle against real files in a sandbox. All tests but the last get their handle
// from hold(), set the scene through sandbox() or raw POSIX calls, then make calls by entry name.
// They check the Status kind and also what is on disk, since a refused call could still have
// written something. append() bundles open, write and close, so a whole write can stand as one
// Status in a table or an expectation. Files, links and locks made early in a test are what its
// later steps rely on, so the order of steps matters.
class DirectoryHandleTest : public SandboxTest {
 protected:
  // Holds the sandbox folder |relative|, made first.
  std::unique_ptr<DirectoryHandle> hold(const std::string& relative) {
    // openDirectory() does not make a missing folder but fails with kNotFound, so the folder has
    // to exist by now.
    sandbox().makeDirectories(relative);
    std::unique_ptr<DirectoryHandle> dir;
    // EXPECT and not ASSERT: a failed ASSERT does a bare return, which does not compile in a
    // function that returns a value.
    EXPECT_TRUE(defaultEnv().openDirectory(sandbox().path(relative), &dir));
    return dir;
  }
  // Opens with kAppend, so a missing file is made and an existing one grows. The first failure
  // comes back unchanged, which lets callers compare its kind.
  Status append(DirectoryHandle& dir, const std::string& name, const std::string& bytes) {
    std::unique_ptr<WritableFile> file;
    PathInfo opened;
    Status status = dir.openWritable(name, OpenMode::kAppend, Access::kOwnerOnly, &file, &opened);
    if (!status) return status;
    status = file->append(bytes);
    // An error that shows up only on closing is returned too. After a failed append its own error
    // is kept and closing is left to the destructor.
    return status ? file->close() : status;
  }
};

// One link leads to a file and one to a folder, both outside the held folder. Each call that would
// have to pass through a link is tried, and the victim's bytes are compared afterwards, because a
// call could write through the link and still report failure.
TEST_F(DirectoryHandleTest, LinksAtTheNameAreNeverFollowed) {
  sandbox().writeFile("elsewhere/victim", "keep me");
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  sandbox().makeSymlink(sandbox().path("elsewhere/victim"), "held/link");
  sandbox().makeSymlink(sandbox().path("elsewhere"), "held/folder");
  sandbox().writeFile("held/plain", "plain");
  std::string data;
  std::unique_ptr<FileLock> lock;
  std::unique_ptr<DirectoryHandle> sub;
  std::unique_ptr<RandomAccessFile> reader;
  PathInfo opened;
  struct Case {
    const char* name;
    // The calls take different arguments, so each is wrapped in a lambda. They capture by
    // reference, so the outputs declared above must outlive the table.
    std::function<Status()> call;
  } cases[] = {
      {"append", [&] { return append(*dir, "link", "written through"); }},
      {"read", [&] { return dir->readFile("link", &data, 100); }},
      {"open for reading", [&] { return dir->openRandomAccess("link", &reader, &opened); }},
      {"lock", [&] { return dir->lockFile("link", 0, Access::kOwnerOnly, &lock); }},
      {"copy from", [&] { return dir->copyFile("link", "copy", Access::kOwnerOnly); }},
      {"copy onto", [&] { return dir->copyFile("plain", "link", Access::kOwnerOnly); }},
      {"sub-folder", [&] { return dir->openDirectory("folder", &sub); }},
  };
  // Only failure is asked for here, not a certain kind; the case name tells which call went
  // through.
  for (const Case& c : cases) EXPECT_FALSE(c.call()) << c.name;
  EXPECT_EQ(sandbox().readFile("elsewhere/victim"), "keep me");
  // The refused "copy from" must not leave an empty destination behind.
  EXPECT_FALSE(sandbox().exists("held/copy"));
  // entryInfo() describes the link itself, so the type is kSymlink for both, whether the target is
  // a file or a folder.
  EXPECT_EQ(dir->entryInfo("link").type, PathType::kSymlink);
  EXPECT_EQ(dir->entryInfo("folder").type, PathType::kSymlink);
  // Removing a link removes the link.
  ASSERT_TRUE(dir->removeFile("link"));
  EXPECT_EQ(dir->entryInfo("link").type, PathType::kMissing);
  EXPECT_EQ(sandbox().readFile("elsewhere/victim"), "keep me");
}

// The folder is renamed away and a link to another folder takes its name: the handle's
// calls still land in the folder it holds.
TEST_F(DirectoryHandleTest, CallsFollowTheHeldFolderNotItsPath) {
  // The handle must be opened before the rename, while the path still leads to the real folder.
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  sandbox().makeDirectories("elsewhere");
  ASSERT_EQ(::rename(sandbox().path("held").c_str(), sandbox().path("moved").c_str()), 0);
  // From here the path "held" leads to "elsewhere", so a call that went by the old path would
  // leave its file there.
  sandbox().makeSymlink(sandbox().path("elsewhere"), "held");
  ASSERT_TRUE(append(*dir, "a.log", "line"));
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(dir->lockFile("a.lock", 0, Access::kOwnerOnly, &lock));
  ASSERT_TRUE(dir->copyFile("a.log", "b.log", Access::kOwnerOnly));
  ASSERT_TRUE(dir->rename("b.log", "c.log"));
  EXPECT_EQ(sandbox().readFile("moved/a.log"), "line");
  EXPECT_EQ(sandbox().readFile("moved/c.log"), "line");
  std::vector<std::string> names;
  ASSERT_TRUE(defaultEnv().listDirectory(sandbox().path("elsewhere"), &names));
  // An empty "elsewhere" shows that none of the four calls above went through the link.
  EXPECT_TRUE(names.empty());
  ASSERT_TRUE(dir->list(&names));
  // Directory order is not defined, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  // b.log is absent because it was renamed to c.log; the lock file stays as an ordinary entry.
  EXPECT_EQ(names, (std::vector<std::string>{"a.lock", "a.log", "c.log"}));
}

// Opening a FIFO normally waits for the other end, and nobody opens it here. A blocking call would
// therefore hang this test rather than fail it.
TEST_F(DirectoryHandleTest, FifoFailsAtOnceInsteadOfBlocking) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  ASSERT_EQ(::mkfifo(sandbox().path("held/pipe").c_str(), 0600), 0);
  std::string data = "unchanged";
  EXPECT_FALSE(append(*dir, "pipe", "x"));
  EXPECT_EQ(dir->readFile("pipe", &data, 100).kind(), ErrorKind::kInvalidArgument);
  // A refused read leaves the caller's string as it was.
  EXPECT_EQ(data, "unchanged");
  std::unique_ptr<RandomAccessFile> reader;
  PathInfo opened;
  EXPECT_EQ(dir->openRandomAccess("pipe", &reader, &opened).kind(), ErrorKind::kInvalidArgument);
  EXPECT_EQ(reader, nullptr);
  EXPECT_FALSE(dir->copyFile("pipe", "copy", Access::kOwnerOnly));
  EXPECT_FALSE(sandbox().exists("held/copy"));
  // "." gives kInvalidArgument, while Env::readFile() on a folder's path gives kIsADirectory.
  EXPECT_EQ(dir->readFile(".", &data, 100).kind(), ErrorKind::kInvalidArgument);
}

// This differs from Env::rename() and Env::copyFile(), which do replace an existing destination.
TEST_F(DirectoryHandleTest, RenameAndCopyNeverReplace) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  sandbox().writeFile("held/a", "a");
  sandbox().writeFile("held/b", "b");
  EXPECT_EQ(dir->rename("a", "b").kind(), ErrorKind::kAlreadyExists);
  EXPECT_EQ(dir->copyFile("a", "b", Access::kOwnerOnly).kind(), ErrorKind::kAlreadyExists);
  // The source is checked as well as the destination: a refused rename must lose neither file.
  EXPECT_EQ(sandbox().readFile("held/a"), "a");
  EXPECT_EQ(sandbox().readFile("held/b"), "b");
  EXPECT_EQ(dir->copyFile("missing", "c", Access::kOwnerOnly).kind(), ErrorKind::kNotFound);
  EXPECT_FALSE(sandbox().exists("held/c"));
  ASSERT_TRUE(dir->copyFile("a", "c", Access::kOwnerOnly));
  EXPECT_EQ(sandbox().readFile("held/c"), "a");
  // The mask keeps the nine permission bits; 0600 is read and write for the owner and nothing for
  // others.
  EXPECT_EQ(dir->entryInfo("c").mode & 0777, 0600u);
  ASSERT_TRUE(dir->rename("a", "d"));
  EXPECT_FALSE(sandbox().exists("held/a"));
  EXPECT_EQ(sandbox().readFile("held/d"), "a");
}

TEST_F(DirectoryHandleTest, NamesAreEntriesOnly) {
  // Holding a nested folder makes ".." a real folder, "held", so its refusal cannot come from a
  // failed lookup.
  std::unique_ptr<DirectoryHandle> dir = hold("held/sub");
  // There is no "sub" below the held folder, so looking up "sub/x" would end in kNotFound;
  // kInvalidArgument shows that the name's form is refused. An absolute name matters because the
  // openat(2) family ignores the folder descriptor for it.
  for (const char* name : {"", ".", "..", "sub/x", "/etc"}) {
    SCOPED_TRACE(name);
    std::string data;
    std::unique_ptr<DirectoryHandle> other;
    EXPECT_EQ(append(*dir, name, "x").kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(dir->readFile(name, &data, 10).kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(dir->openDirectory(name, &other).kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(dir->removeFile(name).kind(), ErrorKind::kInvalidArgument);
    // entryInfo() returns no Status, so a refused name looks missing, even ".." which exists.
    EXPECT_EQ(dir->entryInfo(name).type, PathType::kMissing);
  }
}

TEST_F(DirectoryHandleTest, FilesFoldersLocksAndTheirModes) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  // Sets a known mode first, so the expected 0755 does not depend on the umask.
  ASSERT_TRUE(defaultEnv().setPermissions(sandbox().path("held"), 0755));
  PathInfo info = dir->info();
  EXPECT_EQ(info.type, PathType::kDirectory);
  EXPECT_EQ(info.ownerId, defaultEnv().userId());
  EXPECT_EQ(info.mode, 0755u);
  ASSERT_TRUE(dir->makeOwnerOnly());
  EXPECT_EQ(dir->info().mode, 0700u);

  std::unique_ptr<WritableFile> file;
  PathInfo opened;
  ASSERT_TRUE(dir->openWritable("a.log", OpenMode::kAppend, Access::kOwnerOnly, &file, &opened));
  EXPECT_EQ(opened.type, PathType::kFile);
  EXPECT_EQ(opened.mode, 0600u);
  EXPECT_EQ(opened.size, 0u);
  ASSERT_TRUE(file->append("12345"));
  ASSERT_TRUE(file->close());
  // kAppendExisting never makes a file. The size reported at opening is that of the five bytes
  // written before, and "none" below gives kNotFound.
  ASSERT_TRUE(
      dir->openWritable("a.log", OpenMode::kAppendExisting, Access::kOwnerOnly, &file, &opened));
  EXPECT_EQ(opened.size, 5u);
  EXPECT_EQ(dir->openWritable("none", OpenMode::kAppendExisting, Access::kOwnerOnly, &file, &opened)
                .kind(),
            ErrorKind::kNotFound);
  std::string data;
  // The last argument caps the read: 2 of the bytes "12345" give "12", and the longer file is no
  // error.
  ASSERT_TRUE(dir->readFile("a.log", &data, 2));
  EXPECT_EQ(data, "12");
  std::unique_ptr<RandomAccessFile> reader;
  PathInfo read;
  ASSERT_TRUE(dir->openRandomAccess("a.log", &reader, &read));
  EXPECT_EQ(read.type, PathType::kFile);
  EXPECT_EQ(read.size, 5u);
  // Equal inodes show that the information filled in at opening is about the very file at that
  // name.
  EXPECT_EQ(read.inode, dir->entryInfo("a.log").inode);
  EXPECT_EQ(read.ownerId, defaultEnv().userId());
  // From offset 3 a five-byte file has two bytes left, so asking for 10 succeeds with "45".
  ASSERT_TRUE(reader->read(3, 10, &data));
  EXPECT_EQ(data, "45");
  EXPECT_EQ(dir->openRandomAccess("none", &reader, &read).kind(), ErrorKind::kNotFound);

  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(dir->lockFile("a.lock", 0, Access::kOwnerOnly, &lock));
  EXPECT_EQ(dir->entryInfo("a.lock").mode & 0777, 0600u);
  std::unique_ptr<FileLock> second;
  // The lock excludes a second taker within the same process too, which classic POSIX record locks
  // would not do.
  EXPECT_EQ(dir->lockFile("a.lock", 0, Access::kOwnerOnly, &second).kind(), ErrorKind::kTimedOut);
  // Destroying the FileLock gives the lock back, so the next attempt succeeds.
  lock.reset();
  EXPECT_TRUE(dir->lockFile("a.lock", 0, Access::kOwnerOnly, &second));

  ASSERT_TRUE(dir->createDirectory("sub", Access::kOwnerOnly));
  EXPECT_EQ(dir->createDirectory("sub", Access::kOwnerOnly).kind(), ErrorKind::kAlreadyExists);
  std::unique_ptr<DirectoryHandle> sub;
  ASSERT_TRUE(dir->openDirectory("sub", &sub));
  EXPECT_EQ(sub->info().mode, 0700u);
  EXPECT_EQ(dir->openDirectory("a.log", &sub).kind(), ErrorKind::kNotADirectory);
}

// An owner-only lock file that others may open (an older one) is the owner's alone once
// taken; one taken with the usual rights keeps its bits.
TEST_F(DirectoryHandleTest, AnOwnerOnlyLockFileOpenToOthersLosesTheirRights) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  for (const char* name : {"mine.lock", "usual.lock"}) {
    sandbox().writeFile(std::string("held/") + name, "");
    // Both files start at 0644, so any difference at the end comes from the Access given to
    // lockFile().
    ASSERT_TRUE(defaultEnv().setPermissions(sandbox().path(std::string("held/") + name), 0644));
  }
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(dir->lockFile("mine.lock", 0, Access::kOwnerOnly, &lock));
  EXPECT_EQ(dir->entryInfo("mine.lock").mode & 0777, 0600u);
  // The open lock and the entry must agree: the bits were changed on the locked file itself.
  EXPECT_EQ(lock->info().mode & 0777, 0600u);
  ASSERT_TRUE(dir->lockFile("usual.lock", 0, Access::kUsual, &lock));
  EXPECT_EQ(dir->entryInfo("usual.lock").mode & 0777, 0644u);
}

// A lock kept open is given back and taken again through the same file.
TEST_F(DirectoryHandleTest, ALockIsGivenBackAndTakenAgainWithoutReopening) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(dir->lockFile("a.lock", 0, Access::kOwnerOnly, &lock));
  EXPECT_EQ(lock->info().inode, dir->entryInfo("a.lock").inode);
  // unlock() ends the hold but keeps the object, which relock() needs later.
  lock->unlock();
  std::unique_ptr<FileLock> other;
  ASSERT_TRUE(dir->lockFile("a.lock", 0, Access::kOwnerOnly, &other));
  // While the other object holds the lock, relock() fails with kTimedOut and does not take it
  // over.
  EXPECT_EQ(lock->relock(0).kind(), ErrorKind::kTimedOut);
  other.reset();
  EXPECT_TRUE(lock->relock(0));
  // A newcomer being shut out proves that relock() really took the lock and did not merely report
  // success.
  EXPECT_EQ(dir->lockFile("a.lock", 0, Access::kOwnerOnly, &other).kind(), ErrorKind::kTimedOut);
}

// A forked child shares the opening of its parent's lock file: taking the lock through
// it would not exclude the parent, and giving it back would end the parent's hold.
TEST_F(DirectoryHandleTest, AChildProcessNeitherTakesNorGivesBackItsParentsLock) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(dir->lockFile("a.lock", 0, Access::kOwnerOnly, &lock));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // An expectation that failed in the child would be recorded in its own memory, unseen by the
    // parent. The child therefore collects bits and passes them on as its exit status; _exit()
    // skips the destructors and test teardown that belong to the parent.
    int failures = 0;
    if (lock->relock(0).kind() != ErrorKind::kUnsupported) failures |= 1;
    // Destroys the child's copy of the lock object, which must leave the parent's hold in place.
    lock.reset();
    std::unique_ptr<FileLock> own;
    // A fresh opening does not share the parent's, so kTimedOut here means the parent still holds
    // the lock.
    if (dir->lockFile("a.lock", 0, Access::kOwnerOnly, &own).kind() != ErrorKind::kTimedOut)
      failures |= 2;
    ::_exit(failures);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit status has a meaning only if the child ended by itself and was not killed by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: taken through the parent's opening, 2: released";
}

// Env::openDirectory() takes a path and follows a link at its end, while the handle's
// openDirectory() refuses one.
TEST_F(DirectoryHandleTest, OpeningByPathFollowsTheSystemsLinks) {
  sandbox().makeDirectories("real");
  sandbox().makeSymlink(sandbox().path("real"), "alias");
  sandbox().writeFile("file", "x");
  std::unique_ptr<DirectoryHandle> dir;
  ASSERT_TRUE(defaultEnv().openDirectory(sandbox().path("alias"), &dir));
  ASSERT_TRUE(append(*dir, "a", "x"));
  EXPECT_TRUE(sandbox().exists("real/a"));
  std::unique_ptr<DirectoryHandle> none;
  EXPECT_EQ(defaultEnv().openDirectory(sandbox().path("file"), &none).kind(),
            ErrorKind::kNotADirectory);
  EXPECT_EQ(defaultEnv().openDirectory(sandbox().path("missing"), &none).kind(),
            ErrorKind::kNotFound);
  // Neither failed opening may have set the output.
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace platform
