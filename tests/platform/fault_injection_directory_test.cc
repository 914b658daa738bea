// The fault-injecting wrapper on folders held open: the rules and overrides reach every
// call of a handle, and a test can act between a check and the call it guards.
#include <gtest/gtest.h>

#include <functional>

#include "platform/directory_handle.h"
#include "platform/fault_injection_env.h"
#include "support/sandbox.h"

namespace platform {
namespace {

using Op = FaultInjectionEnv::Op;
using testsupport::SandboxTest;

// Arms failures, overrides and actions on a fault-injecting Env and checks that they also reach
// calls made through folders held open. hold() opens a sandbox folder through fault_, so the
// handle it returns answers to the same rules and counters as calls by path. A test then arms
// fault_, calls the handle and looks in the sandbox for what really happened. The handles are
// locals of the tests and are gone before fault_ is.
class FaultInjectionDirectoryTest : public SandboxTest {
 protected:
  // Creates the folder and opens it. The check is an EXPECT because ASSERT cannot be used in a
  // function that returns a value; after a failed open the caller gets whatever dir holds.
  std::unique_ptr<DirectoryHandle> hold(const std::string& relative) {
    sandbox().makeDirectories(relative);
    std::unique_ptr<DirectoryHandle> dir;
    EXPECT_TRUE(fault_.openDirectory(sandbox().path(relative), &dir));
    return dir;
  }

  // Wraps the real Env: calls that no rule stops take effect on the sandbox's files.
  FaultInjectionEnv fault_{&defaultEnv()};
};

TEST_F(FaultInjectionDirectoryTest, EveryCallOfAHandleCanBeRefused) {
  std::unique_ptr<DirectoryHandle> dir = hold("victim");
  sandbox().writeFile("victim/file", "x");
  std::string data;
  std::vector<std::string> names;
  std::unique_ptr<FileLock> lock;
  std::unique_ptr<WritableFile> file;
  std::unique_ptr<DirectoryHandle> sub;
  PathInfo opened;
  // Pairs an operation with a call that must count as it. Opening a file for random access counts
  // as kReadFile, and making the folder owner-only as kSetPermissions.
  struct Case {
    Op op;
    std::function<Status()> call;
  } cases[] = {
      {Op::kOpenWritable,
       [&] {
         return dir->openWritable("new", OpenMode::kAppend, Access::kOwnerOnly, &file, &opened);
       }},
      {Op::kReadFile, [&] { return dir->readFile("file", &data, 10); }},
      {Op::kReadFile,
       [&] {
         std::unique_ptr<RandomAccessFile> reader;
         return dir->openRandomAccess("file", &reader, &opened);
       }},
      {Op::kLockFile, [&] { return dir->lockFile("lock", 0, Access::kOwnerOnly, &lock); }},
      {Op::kRename, [&] { return dir->rename("file", "moved"); }},
      {Op::kRemoveFile, [&] { return dir->removeFile("file"); }},
      {Op::kCopyFile, [&] { return dir->copyFile("file", "copy", Access::kOwnerOnly); }},
      {Op::kCreateDirectory, [&] { return dir->createDirectory("sub", Access::kOwnerOnly); }},
      {Op::kOpenDirectory, [&] { return fault_.openDirectory(sandbox().path("victim"), &sub); }},
      {Op::kListDirectory, [&] { return dir->list(&names); }},
      {Op::kSetPermissions, [&] { return dir->makeOwnerOnly(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    // Drops the rules and counts of the case before, and for the first case the count of the open
    // done by hold(). Without it callCount() below would exceed 1 for operations that appear
    // twice.
    fault_.clear();
    // The filter names the folder, not the entry: a handle is given only "file" or "lock", so its
    // folder's path has to be part of what is matched.
    fault_.failOnce(c.op, ErrorKind::kAccessDenied, "victim");
    EXPECT_EQ(c.call().kind(), ErrorKind::kAccessDenied);
    EXPECT_EQ(fault_.callCount(c.op), 1);
  }
  // The rename, removal and copy were refused before they touched the file.
  EXPECT_EQ(sandbox().readFile("victim/file"), "x");
  for (const char* left :
       {"victim/new", "victim/lock", "victim/moved", "victim/copy", "victim/sub"}) {
    EXPECT_FALSE(sandbox().exists(left)) << left;
  }
}

TEST_F(FaultInjectionDirectoryTest, RulesMatchTheEntrysPathAndReachOpenedFiles) {
  std::unique_ptr<DirectoryHandle> dir = hold("Quillane/Pexa");
  // The filter spans folder and entry, so it matches only if the two are joined to a full path
  // first. It stays armed to the end of the test.
  fault_.failAlways(Op::kOpenWritable, ErrorKind::kAccessDenied, "Pexa/Korrin.log");
  // Counts appends to files whose path contains "other.log": the first passes, the second fails,
  // the third passes again.
  fault_.failNth(Op::kAppend, 2, ErrorKind::kNoSpace, "other.log");
  std::unique_ptr<WritableFile> file;
  PathInfo opened;
  EXPECT_FALSE(
      dir->openWritable("Korrin.log", OpenMode::kAppend, Access::kOwnerOnly, &file, &opened));
  ASSERT_TRUE(
      dir->openWritable("other.log", OpenMode::kAppend, Access::kOwnerOnly, &file, &opened));
  EXPECT_TRUE(file->append("one "));
  EXPECT_EQ(file->append("two ").kind(), ErrorKind::kNoSpace);
  EXPECT_TRUE(file->append("three"));
  fault_.failOnce(Op::kClose, ErrorKind::kIoError, "other.log");
  // The close reports an error, yet the text arrived: "one " and "three" are there, and the
  // refused "two " left nothing behind.
  EXPECT_EQ(file->close().kind(), ErrorKind::kIoError);
  EXPECT_EQ(sandbox().readFile("Quillane/Pexa/other.log"), "one three");
  // So are the reads of a file opened for reading.
  std::unique_ptr<RandomAccessFile> reader;
  ASSERT_TRUE(dir->openRandomAccess("other.log", &reader, &opened));
  // Armed after the open, because opening for reading also counts as kReadFile and would have used
  // up the single failure.
  fault_.failOnce(Op::kReadFile, ErrorKind::kIoError, "Pexa/other.log");
  std::string data;
  EXPECT_EQ(reader->read(0, 3, &data).kind(), ErrorKind::kIoError);
  // The same read again: the rule was spent on the call before.
  ASSERT_TRUE(reader->read(0, 3, &data));
  EXPECT_EQ(data, "one");
  // Handles of sub-folders are wrapped too.
  std::unique_ptr<DirectoryHandle> parent = hold("Quillane");
  std::unique_ptr<DirectoryHandle> sub;
  ASSERT_TRUE(parent->openDirectory("Pexa", &sub));
  // The rule armed at the start refuses this open too, though the file is now named through a
  // handle obtained from another handle.
  EXPECT_FALSE(
      sub->openWritable("Korrin.log", OpenMode::kAppend, Access::kOwnerOnly, &file, &opened));
  EXPECT_FALSE(sandbox().exists("Quillane/Pexa/Korrin.log"));
}

TEST_F(FaultInjectionDirectoryTest, OverridesReachWhatHandlesReport) {
  std::unique_ptr<DirectoryHandle> dir = hold("Quillane/Pexa");
  sandbox().writeFile("Quillane/Pexa/Korrin.log", "x");
  // Of two overrides that match, the later one wins.
  fault_.reportOwner("Quillane/Pexa", 4343);
  // The log's path contains both filters, so it gets 4242. The folder's path contains only the
  // first and keeps 4343.
  fault_.reportOwner("Korrin.log", 4242);
  fault_.reportReadOnly("Korrin.log");
  EXPECT_EQ(dir->info().ownerId, 4343u);
  EXPECT_EQ(dir->entryInfo("Korrin.log").ownerId, 4242u);
  std::unique_ptr<WritableFile> file;
  PathInfo opened;
  // An override changes what is reported, not what is allowed: the file counts as read-only and
  // still opens for appending.
  ASSERT_TRUE(
      dir->openWritable("Korrin.log", OpenMode::kAppend, Access::kOwnerOnly, &file, &opened));
  EXPECT_EQ(opened.ownerId, 4242u);
  EXPECT_TRUE(opened.readOnly);
  // The size has no override and comes from the real file, which holds the one byte "x".
  EXPECT_EQ(opened.size, 1u);
  std::unique_ptr<RandomAccessFile> reader;
  PathInfo read;
  ASSERT_TRUE(dir->openRandomAccess("Korrin.log", &reader, &read));
  EXPECT_EQ(read.ownerId, 4242u);
  fault_.reportMissing("Pexa");
  // Even a folder that is held open is reported missing once an override says so.
  EXPECT_EQ(dir->info().type, PathType::kMissing);
}

TEST_F(FaultInjectionDirectoryTest, ActionRunsOnceBeforeTheCallItPrecedes) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  int runs = 0;
  // This is how a test changes something between a caller's check and the operation that follows
  // it.
  fault_.runBefore(Op::kOpenWritable, "a.log", [&] {
    ++runs;
    // The call has not happened yet, and its rules are consulted after the action.
    EXPECT_FALSE(sandbox().exists("held/a.log"));
    // Armed from inside the action and in time for the very call that set it off, which is
    // therefore refused.
    fault_.failOnce(Op::kOpenWritable, ErrorKind::kAccessDenied, "a.log");
  });
  std::unique_ptr<WritableFile> file;
  PathInfo opened;
  EXPECT_TRUE(dir->openWritable("b.log", OpenMode::kAppend, Access::kOwnerOnly, &file, &opened));
  // The open of b.log did not match the filter, so the action is still waiting.
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(
      dir->openWritable("a.log", OpenMode::kAppend, Access::kOwnerOnly, &file, &opened).kind(),
      ErrorKind::kAccessDenied);
  // The action and the rule it armed were each good for one call, so the second open of a.log goes
  // through.
  EXPECT_TRUE(dir->openWritable("a.log", OpenMode::kAppend, Access::kOwnerOnly, &file, &opened));
  EXPECT_EQ(runs, 1);
  // Calls by path run actions too; clear() drops the ones not run yet.
  fault_.runBefore(Op::kRemoveFile, "", [&] { ++runs; });
  // An empty filter matches any path.
  EXPECT_TRUE(fault_.removeFile(sandbox().path("held/a.log")));
  EXPECT_EQ(runs, 2);
  fault_.runBefore(Op::kRemoveFile, "", [&] { ++runs; });
  fault_.clear();
  EXPECT_TRUE(fault_.removeFile(sandbox().path("held/b.log")));
  // Still 2: the action dropped by clear() did not run, while the removal itself went ahead.
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace platform
