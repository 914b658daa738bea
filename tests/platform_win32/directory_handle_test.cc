// Folders held open: entries reached by name in the held folder, never through a link at
// the name, never replacing what a call was not asked to replace; the held folder cannot
// be renamed or deleted while it is held.
#include "platform/directory_handle.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>

#include "win32_folder_test.h"

namespace platform::win32 {
namespace {

// Drives folders held open through the real file system: each test makes items in a fresh folder,
// acts on them through the handle, and looks at the result through the fixture's own path-based
// helpers. Names are resolved in the held folder, and the kind of each error is checked as well as
// the failure itself. Where a call must fail, the tests also look at what it could have harmed.
// The hold lasts as long as the handle object, so resetting it is what lets the folder be renamed
// again.
class DirectoryHandleWin32Test : public Win32FolderTest {
 protected:
  // Holds the test's folder |relative|, made first.
  std::unique_ptr<DirectoryHandle> hold(const std::string& relative) {
    makeFolder(relative);
    std::unique_ptr<DirectoryHandle> dir;
    EXPECT_TRUE(env().openDirectory(path(relative), &dir));
    return dir;
  }
  // Opens, appends and closes in one go, and a failure of any of the three is the result. |opened|
  // is the file as it was at opening, before |bytes| were added, and is left untouched when the
  // opening fails.
  Status write(DirectoryHandle& dir, const std::string& name, OpenMode mode,
               const std::string& bytes, PathInfo* opened = nullptr) {
    std::unique_ptr<WritableFile> file;
    PathInfo info;
    Status status = dir.openWritable(name, mode, Access::kUsual, &file, &info);
    if (!status) return status;
    if (opened != nullptr) *opened = info;
    status = file->append(bytes);
    return status ? file->close() : status;
  }
};

TEST_F(DirectoryHandleWin32Test, WritesReadsAndListsEntriesOfTheHeldFolder) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  PathInfo opened;
  ASSERT_TRUE(write(*dir, "a.log", OpenMode::kAppend, "line 1\n", &opened));
  ASSERT_TRUE(write(*dir, "a.log", OpenMode::kAppendExisting, "line 2\n"));
  EXPECT_EQ(opened.type, PathType::kFile);
  EXPECT_TRUE(env().ownedByCurrentUser(opened));
  const PathInfo entry = dir->entryInfo("a.log");
  EXPECT_EQ(entry.type, PathType::kFile);
  // Two appends of 7 bytes each, so 14 in all; a mode that truncated at the second opening would
  // leave 7.
  EXPECT_EQ(entry.size, 14u);
  // Device and inode together say which file it is, so a look by name has to find the very file
  // that was opened.
  EXPECT_EQ(entry.inode, opened.inode);
  EXPECT_EQ(entry.device, opened.device);
  std::string data;
  ASSERT_TRUE(dir->readFile("a.log", &data, 100));
  EXPECT_EQ(data, "line 1\nline 2\n");
  // The last argument is a limit, not a demand: a longer file is cut to its first 4 bytes and the
  // call still succeeds.
  ASSERT_TRUE(dir->readFile("a.log", &data, 4));
  EXPECT_EQ(data, "line");
  std::unique_ptr<RandomAccessFile> reader;
  PathInfo read;
  ASSERT_TRUE(dir->openRandomAccess("a.log", &reader, &read));
  EXPECT_EQ(read.size, 14u);
  EXPECT_EQ(read.inode, opened.inode);
  EXPECT_TRUE(env().ownedByCurrentUser(read));
  // Offset 7 is where the second line starts; asking for 100 bytes gives the 7 that are left.
  ASSERT_TRUE(reader->read(7, 100, &data));
  EXPECT_EQ(data, "line 2\n");
  EXPECT_EQ(dir->openRandomAccess("none", &reader, &read).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(write(*dir, "a.log", OpenMode::kCreateNew, "x").kind(), ErrorKind::kAlreadyExists);
  EXPECT_EQ(write(*dir, "none", OpenMode::kAppendExisting, "x").kind(), ErrorKind::kNotFound);
  ASSERT_TRUE(write(*dir, "a.log", OpenMode::kTruncate, "fresh"));
  EXPECT_EQ(readFile("held/a.log"), "fresh");

  ASSERT_TRUE(dir->createDirectory("sub", Access::kUsual));
  EXPECT_EQ(dir->createDirectory("sub", Access::kUsual).kind(), ErrorKind::kAlreadyExists);
  std::vector<std::string> names;
  ASSERT_TRUE(dir->list(&names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.log", "sub"}));
  EXPECT_EQ(dir->entryInfo("sub").type, PathType::kDirectory);
  EXPECT_EQ(dir->entryInfo("missing").type, PathType::kMissing);

  const PathInfo folder = dir->info();
  EXPECT_EQ(folder.type, PathType::kDirectory);
  EXPECT_TRUE(env().ownedByCurrentUser(folder));
  EXPECT_EQ(folder.inode, env().pathInfo(path("held")).inode);
}

TEST_F(DirectoryHandleWin32Test, OnlyOneEntryNameIsTaken) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  makeFolder("held/sub");
  writeFile("held/sub/inner", "x");
  writeFile("outside", "x");
  // Empty and dot names, paths with either separator, a stream of a file, names whose final dot or
  // space Win32 path handling would drop (so that "trailing." would reach "trailing"), and bytes
  // that are not UTF-8.
  const char* names[] = {"",           ".",           "..",       "sub/inner",
                         "sub\\inner", "..\\outside", "a:stream", "trailing.",
                         "trailing ",  "bad\xff"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string data;
    std::unique_ptr<DirectoryHandle> sub;
    std::unique_ptr<FileLock> lock;
    EXPECT_EQ(write(*dir, name, OpenMode::kAppend, "x").kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(dir->readFile(name, &data, 10).kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(dir->openDirectory(name, &sub).kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(dir->createDirectory(name, Access::kUsual).kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(dir->lockFile(name, 0, Access::kUsual, &lock).kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(dir->removeFile(name).kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(dir->rename(name, "x").kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(dir->copyFile(name, "x", Access::kUsual).kind(), ErrorKind::kInvalidArgument);
    // This call returns no Status, so a refused name looks like an entry that is not there.
    EXPECT_EQ(dir->entryInfo(name).type, PathType::kMissing);
  }
  // The names "sub/inner" and "..\outside" point at these two files. Had the append gone through,
  // they would hold "xx"; had the removal, they would be gone.
  EXPECT_EQ(readFile("held/sub/inner"), "x");
  EXPECT_EQ(readFile("outside"), "x");
}

TEST_F(DirectoryHandleWin32Test, RenameAndCopyNeverReplace) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  writeFile("held/a", "A");
  writeFile("held/b", "B");
  // The target exists in both calls, and neither may touch it; the source has to survive the
  // failed rename too.
  EXPECT_EQ(dir->rename("a", "b").kind(), ErrorKind::kAlreadyExists);
  EXPECT_EQ(dir->copyFile("a", "b", Access::kUsual).kind(), ErrorKind::kAlreadyExists);
  EXPECT_EQ(readFile("held/a"), "A");
  EXPECT_EQ(readFile("held/b"), "B");

  ASSERT_TRUE(dir->copyFile("a", "copy", Access::kOwnerOnly));
  EXPECT_EQ(readFile("held/copy"), "A");
  // The rights of a copy are those the call asks for.
  EXPECT_TRUE(hasOwnerOnlyRights(dir->entryInfo("copy")));
  ASSERT_TRUE(dir->rename("a", "c"));
  EXPECT_FALSE(exists("held/a"));
  EXPECT_EQ(readFile("held/c"), "A");
  EXPECT_EQ(dir->rename("a", "d").kind(), ErrorKind::kNotFound);
}

TEST_F(DirectoryHandleWin32Test, OnlyRegularFilesAreOpenedAndOnlyFilesRemoved) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  makeFolder("held/folder");
  writeFile("held/file", "x");
  std::string data;
  std::unique_ptr<DirectoryHandle> sub;
  std::unique_ptr<FileLock> lock;
  // The folder exists under this name, so the error must say what it is, not that it is missing or
  // that access was denied.
  EXPECT_EQ(write(*dir, "folder", OpenMode::kAppend, "x").kind(), ErrorKind::kIsADirectory);
  EXPECT_EQ(dir->readFile("folder", &data, 10).kind(), ErrorKind::kIsADirectory);
  EXPECT_EQ(dir->lockFile("folder", 0, Access::kUsual, &lock).kind(), ErrorKind::kIsADirectory);
  EXPECT_EQ(dir->copyFile("folder", "copy", Access::kUsual).kind(), ErrorKind::kIsADirectory);
  EXPECT_FALSE(exists("held/copy"));
  // NUL names a device, not an entry of the folder, and is refused like a malformed name.
  EXPECT_EQ(dir->readFile("NUL", &data, 10).kind(), ErrorKind::kInvalidArgument);
  EXPECT_EQ(dir->removeFile("folder").kind(), ErrorKind::kIsADirectory);
  EXPECT_EQ(dir->openDirectory("file", &sub).kind(), ErrorKind::kNotADirectory);
  EXPECT_EQ(dir->openDirectory("missing", &sub).kind(), ErrorKind::kNotFound);
  // Neither failed opening may hand out a handle.
  EXPECT_EQ(sub, nullptr);
  ASSERT_TRUE(dir->removeFile("file"));
  EXPECT_FALSE(exists("held/file"));
  EXPECT_EQ(dir->removeFile("file").kind(), ErrorKind::kNotFound);

  // A handle opened from another one works the same way: the write through |sub| lands one level
  // further down.
  ASSERT_TRUE(dir->openDirectory("folder", &sub));
  ASSERT_TRUE(write(*sub, "inner", OpenMode::kCreateNew, "in"));
  EXPECT_EQ(readFile("held/folder/inner"), "in");
}

// Held without FILE_SHARE_DELETE: while held, the folder keeps its name and its place, so
// that the handle's calls land where its path says.
TEST_F(DirectoryHandleWin32Test, TheHeldFolderCanBeNeitherRenamedNorDeleted) {
  std::unique_ptr<DirectoryHandle> dir = hold("held");
  const std::wstring held = wide(path("held"));
  const std::wstring moved = wide(path("moved"));
  // Nothing is named "moved" yet and the held folder is still empty, so only the open handle can
  // make these two calls fail.
  EXPECT_FALSE(::MoveFileExW(held.c_str(), moved.c_str(), 0));
  EXPECT_FALSE(::RemoveDirectoryW(held.c_str()));
  EXPECT_TRUE(exists("held"));
  ASSERT_TRUE(write(*dir, "still.here", OpenMode::kCreateNew, "x"));
  EXPECT_EQ(readFile("held/still.here"), "x");
  // A second holder is fine; only renaming and deleting are kept out.
  std::unique_ptr<DirectoryHandle> again;
  ASSERT_TRUE(env().openDirectory(path("held"), &again));
  // Either handle alone would keep the folder in place, so both have to go before the rename can
  // work.
  dir.reset();
  again.reset();
  // The same call that failed above now succeeds, which shows that the handles were the reason.
  EXPECT_TRUE(::MoveFileExW(held.c_str(), moved.c_str(), 0));
}

TEST_F(DirectoryHandleWin32Test, OnlyAFolderIsHeld) {
  writeFile("file", "x");
  std::unique_ptr<DirectoryHandle> dir;
  EXPECT_EQ(env().openDirectory(path("file"), &dir).kind(), ErrorKind::kNotADirectory);
  EXPECT_EQ(env().openDirectory(path("missing"), &dir).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(dir, nullptr);
  ASSERT_TRUE(env().openDirectory(path(""), &dir));  // a final separator
  EXPECT_EQ(dir->info().type, PathType::kDirectory);
}

}  // namespace
}  // namespace platform::win32
