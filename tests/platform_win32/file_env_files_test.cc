// The files of the Win32 Env: bounded reads of regular files only, the open modes, files
// that others may rename and delete while open, copies that never destroy their source.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

#include "win32_folder_test.h"

namespace platform::win32 {
namespace {

// Checks the path-based file calls of the Win32 Env against real files in a fresh folder for each
// test. Most tests set a scene with the fixture's helpers or with direct Windows calls, make one
// Env call, and then look at the files again. Failures are checked by their kind and also by what
// they leave alone: output strings, other files and targets. Direct Windows calls play the part of
// other programs that hold, rename or link the same files.
constexpr int64_t kYear2020Micros = 1577836800ll * 1000000;

class FileEnvFilesTest : public Win32FolderTest {
 protected:
  // Opens, appends and closes, giving the first failure. The size is taken before the append and
  // only after a successful opening, so after a failed one the caller's value stays as it was.
  Status append(const std::string& relative, OpenMode mode, const std::string& bytes,
                uint64_t* sizeAtOpen = nullptr) {
    std::unique_ptr<WritableFile> file;
    Status status = env().openWritable(path(relative), mode, &file);
    if (!status) return status;
    if (sizeAtOpen != nullptr) *sizeAtOpen = file->size();
    status = file->append(bytes);
    return status ? file->close() : status;
  }
};

TEST_F(FileEnvFilesTest, ReadsWholeFilesOrTheirFirstBytes) {
  writeFile("a.txt", "hello world");
  std::string data;
  ASSERT_TRUE(env().readFile(path("a.txt"), &data));
  EXPECT_EQ(data, "hello world");
  // With a limit the call reads a prefix: 5 of 11 bytes here. A limit of 0 is valid too and gives
  // an empty string.
  ASSERT_TRUE(env().readFile(path("a.txt"), &data, 5));
  EXPECT_EQ(data, "hello");
  ASSERT_TRUE(env().readFile(path("a.txt"), &data, 0));
  EXPECT_EQ(data, "");
  writeFile("empty", "");
  // Filled beforehand, so that the empty result shows that the read replaced the string and did
  // not append to it or skip it.
  data = "left";
  ASSERT_TRUE(env().readFile(path("empty"), &data));
  EXPECT_EQ(data, "");

  // On failure the caller's string must keep its old content.
  data = "left alone";
  const Status missing = env().readFile(path("missing"), &data);
  EXPECT_EQ(missing.kind(), ErrorKind::kNotFound);
  EXPECT_EQ(missing.code(), static_cast<int>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(data, "left alone");
}

TEST_F(FileEnvFilesTest, AWholeFileOverTheLimitIsRefusedAndAPartOfItRead) {
  // A file one byte over the limit, made without writing its bytes.
  HANDLE file = ::CreateFileW(wide(path("large")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = static_cast<LONGLONG>(kWholeFileMaxBytes + 1);
  // Moving the pointer past the end and setting the end there extends the file, and what was never
  // written reads as zeros.
  ASSERT_TRUE(::SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(file));
  ::CloseHandle(file);

  std::string data = "left alone";
  const Status status = env().readFile(path("large"), &data);
  EXPECT_FALSE(status);
  // The size is refused as a whole, with nothing handed out, because a cut-off file could pass for
  // a complete one.
  EXPECT_EQ(status.code(), errorCodeFileTooLarge());
  EXPECT_EQ(data, "left alone");
  // With a limit given, the size of the file no longer matters: the ten zero bytes come back.
  ASSERT_TRUE(env().readFile(path("large"), &data, 10));
  EXPECT_EQ(data, std::string(10, '\0'));
  EXPECT_EQ(env().pathInfo(path("large")).size, kWholeFileMaxBytes + 1);
}

// A folder is kIsADirectory and a device kInvalidArgument for every call that reads,
// writes or flushes a file; nothing is left behind.
TEST_F(FileEnvFilesTest, OnlyRegularFilesAreReadWrittenOrFlushed) {
  makeFolder("folder");
  std::string data;
  std::unique_ptr<RandomAccessFile> reader;
  std::unique_ptr<WritableFile> writer;
  struct Call {
    const char* name;
    // Each entry wraps one call so that it takes just a path; the loop below can then put the same
    // three paths through all five.
    std::function<Status(const std::string&)> call;
  } calls[] = {
      {"readFile", [&](const std::string& p) { return env().readFile(p, &data); }},
      {"openRandomAccess",
       [&](const std::string& p) { return env().openRandomAccess(p, &reader); }},
      {"openWritable",
       [&](const std::string& p) { return env().openWritable(p, OpenMode::kAppend, &writer); }},
      {"truncateFile", [&](const std::string& p) { return env().truncateFile(p); }},
      {"syncFile", [&](const std::string& p) { return env().syncFile(p); }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(path("folder")).kind(), ErrorKind::kIsADirectory);
    // A device name counts as the device with a folder before it as well as alone.
    EXPECT_EQ(c.call(path("folder\\NUL")).kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(c.call("NUL").kind(), ErrorKind::kInvalidArgument);
  }
  // The objects are shared by all the calls above, so one opening that wrongly succeeded would
  // show here.
  EXPECT_EQ(reader, nullptr);
  EXPECT_EQ(writer, nullptr);
}

TEST_F(FileEnvFilesTest, APathThatIsNoUtf8IsRefusedBeforeAnyCall) {
  // The byte 0xff occurs in no UTF-8 text, so this path has no UTF-16 form to give to Windows.
  const std::string bad = path("bad\xff name");
  std::string data;
  std::unique_ptr<WritableFile> file;
  EXPECT_EQ(env().readFile(bad, &data).kind(), ErrorKind::kInvalidArgument);
  EXPECT_EQ(env().openWritable(bad, OpenMode::kTruncate, &file).kind(),
            ErrorKind::kInvalidArgument);
  EXPECT_EQ(env().createDirectory(bad).kind(), ErrorKind::kInvalidArgument);
  // The source "x" does not exist either. Getting kInvalidArgument and not kNotFound shows that
  // the target path is checked before the system is asked to rename.
  EXPECT_EQ(env().rename(path("x"), bad).kind(), ErrorKind::kInvalidArgument);
  EXPECT_EQ(env().pathInfo(bad).type, PathType::kMissing);
}

TEST_F(FileEnvFilesTest, OpenModes) {
  // Every mode once with a file holding "old" and once without. |after| is what the file holds in
  // the end, and |sizeAtOpen| is 3 only where the old bytes are kept.
  struct Case {
    OpenMode mode;
    bool present;
    ErrorKind result;
    const char* after;
    uint64_t sizeAtOpen;
  } cases[] = {
      {OpenMode::kTruncate, true, ErrorKind::kNone, "new", 0},
      {OpenMode::kTruncate, false, ErrorKind::kNone, "new", 0},
      {OpenMode::kAppend, true, ErrorKind::kNone, "oldnew", 3},
      {OpenMode::kAppend, false, ErrorKind::kNone, "new", 0},
      {OpenMode::kCreateNew, true, ErrorKind::kAlreadyExists, "old", 0},
      {OpenMode::kCreateNew, false, ErrorKind::kNone, "new", 0},
      {OpenMode::kAppendExisting, true, ErrorKind::kNone, "oldnew", 3},
      {OpenMode::kAppendExisting, false, ErrorKind::kNotFound, "<missing>", 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Each row has a name of its own, so no row finds what an earlier one wrote.
    const std::string name = "file" + std::to_string(index++);
    SCOPED_TRACE(name);
    if (c.present) writeFile(name, "old");
    uint64_t sizeAtOpen = 0;
    EXPECT_EQ(append(name, c.mode, "new", &sizeAtOpen).kind(), c.result);
    EXPECT_EQ(readFile(name), c.after);
    EXPECT_EQ(sizeAtOpen, c.sizeAtOpen);
  }
}

// Appending writes at the end of the file as it is then, whatever others wrote meanwhile.
TEST_F(FileEnvFilesTest, AppendsLandAtTheEndAfterOtherWriters) {
  writeFile("log", "ab");
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(env().openWritable(path("log"), OpenMode::kAppend, &file));
  std::unique_ptr<WritableFile> other;
  ASSERT_TRUE(env().openWritable(path("log"), OpenMode::kAppendExisting, &other));
  ASSERT_TRUE(other->append("cd"));
  // The file was 2 bytes long when |file| was opened. Writing at that remembered offset would
  // overwrite "cd"; the end is now at 4.
  ASSERT_TRUE(file->append("ef"));
  ASSERT_TRUE(other->append("gh"));
  EXPECT_TRUE(file->sync());
  // The size counts the 2 bytes found at opening and the 2 this object wrote, not the 4 from the
  // other writer, so it is not the length of the file, which is 8 by now.
  EXPECT_EQ(file->size(), 4u);
  EXPECT_TRUE(file->close());
  EXPECT_TRUE(file->close());  // once closed, closing again does nothing
  EXPECT_FALSE(file->append("late"));
  EXPECT_EQ(readFile("log"), "abcdefgh");
}

// Files are open shared, as on Linux: others may rename and delete a file held open.
TEST_F(FileEnvFilesTest, OpenFilesMayBeRenamedAndRemovedByOthers) {
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(env().openWritable(path("held"), OpenMode::kTruncate, &file));
  std::unique_ptr<RandomAccessFile> reader;
  writeFile("read", "x");
  ASSERT_TRUE(env().openRandomAccess(path("read"), &reader));
  // A direct system call, as another program would make it; it fails if the Env opened the file
  // without sharing deletion.
  EXPECT_TRUE(::MoveFileExW(wide(path("held")).c_str(), wide(path("moved")).c_str(), 0));
  EXPECT_TRUE(env().removeFile(path("read")));
  // The handle belongs to the file and not to its name, so these bytes turn up under "moved".
  EXPECT_TRUE(file->append("still written"));
  EXPECT_TRUE(file->close());
  EXPECT_EQ(readFile("moved"), "still written");
}

TEST_F(FileEnvFilesTest, RandomAccessReadsAtOffsets) {
  writeFile("data", "0123456789");
  std::unique_ptr<RandomAccessFile> file;
  ASSERT_TRUE(env().openRandomAccess(path("data"), &file));
  // A read across the end gives what there is: offset 8 with length 10 yields "89". Starting at
  // the end or far past it is a success with no bytes, not an error.
  struct Case {
    uint64_t offset;
    size_t length;
    const char* expected;
  } cases[] = {{0, 4, "0123"}, {6, 4, "6789"}, {8, 10, "89"}, {10, 3, ""}, {50, 3, ""}, {3, 0, ""}};
  for (const Case& c : cases) {
    // Not empty at first, so the rows that expect nothing also check that the old content is
    // cleared.
    std::string data = "x";
    ASSERT_TRUE(file->read(c.offset, c.length, &data)) << c.offset;
    EXPECT_EQ(data, c.expected) << c.offset;
  }
  EXPECT_EQ(env().openRandomAccess(path("missing"), &file).kind(), ErrorKind::kNotFound);
}

TEST_F(FileEnvFilesTest, PathInfoTellsTypeSizeTimeAndWhichFileItIs) {
  writeFile("a", "12345");
  makeFolder("folder");
  const PathInfo file = env().pathInfo(path("a"));
  EXPECT_EQ(file.type, PathType::kFile);
  EXPECT_EQ(file.size, 5u);
  // A bound that a time in seconds or milliseconds would miss by far; only the unit has to be
  // right, not the exact time.
  EXPECT_GT(file.modifiedMicros, kYear2020Micros);
  EXPECT_FALSE(file.readOnly);
  EXPECT_NE(file.inode, 0u);
  EXPECT_TRUE(env().ownedByCurrentUser(file));
  EXPECT_EQ(file.ownerId, env().userId());

  // Another name of the same file has the same ids; another file other ones.
  ASSERT_TRUE(::CreateHardLinkW(wide(path("b")).c_str(), wide(path("a")).c_str(), nullptr));
  const PathInfo sameFile = env().pathInfo(path("b"));
  EXPECT_EQ(sameFile.device, file.device);
  EXPECT_EQ(sameFile.inode, file.inode);
  writeFile("c", "");
  EXPECT_NE(env().pathInfo(path("c")).inode, file.inode);

  const PathInfo folder = env().pathInfo(path("folder"));
  EXPECT_EQ(folder.type, PathType::kDirectory);
  // Both lie on the same volume, which is what the device tells.
  EXPECT_EQ(folder.device, file.device);
  EXPECT_EQ(env().pathInfo(path("folder/")).type, PathType::kDirectory);

  EXPECT_EQ(env().pathInfo(path("missing")).type, PathType::kMissing);
  EXPECT_EQ(env().pathInfo(path("missing\\below")).type, PathType::kMissing);
  // Here "a" is a file, so nothing can be below it; that counts as missing, just as below a
  // missing folder.
  EXPECT_EQ(env().pathInfo(path("a\\below")).type, PathType::kMissing);
  EXPECT_EQ(env().pathInfo("NUL").type, PathType::kOther);
  EXPECT_TRUE(env().exists(path("a")));
}

TEST_F(FileEnvFilesTest, RenameReplacesAFile) {
  writeFile("from", "new");
  writeFile("to", "old");
  ASSERT_TRUE(env().rename(path("from"), path("to")));
  EXPECT_EQ(readFile("to"), "new");
  EXPECT_FALSE(exists("from"));
  EXPECT_EQ(env().rename(path("from"), path("to")).kind(), ErrorKind::kNotFound);
  makeFolder("folder");
  // Only a file is replaced: a folder at the target makes the call fail, and the source stays.
  EXPECT_FALSE(env().rename(path("to"), path("folder")));
  EXPECT_EQ(readFile("to"), "new");
}

// Windows replaces no file that is open: the rename waits for a reader that closes it soon,
// and fails, leaving both files as they were, for one that keeps it open.
TEST_F(FileEnvFilesTest, RenameReplacesAFileOnceItsReaderHasClosedIt) {
  // Shares everything, deletion too, so the reader is as permissive as it can be and still stands
  // in the way of a replacement.
  auto holdOpen = [this](const char* name) {
    return ::CreateFileW(wide(path(name)).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  writeFile("from", "new");
  writeFile("to", "old");
  const HANDLE reader = holdOpen("to");
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Closes the file after 100 ms on another thread while the rename below is trying. The rename
  // passes only if it keeps trying for longer than that.
  std::thread closer([reader] {
    ::Sleep(100);
    ::CloseHandle(reader);
  });
  EXPECT_TRUE(env().rename(path("from"), path("to")));
  // The thread has to be joined before its object is destroyed, and the next part needs the first
  // reader gone.
  closer.join();
  EXPECT_EQ(readFile("to"), "new");

  writeFile("from", "newer");
  const HANDLE keeper = holdOpen("to");
  ASSERT_NE(keeper, INVALID_HANDLE_VALUE);
  // This handle is closed only after the call returns, so the rename has to give up by itself.
  EXPECT_EQ(env().rename(path("from"), path("to")).kind(), ErrorKind::kAccessDenied);
  ::CloseHandle(keeper);
  EXPECT_EQ(readFile("to"), "new");
  EXPECT_EQ(readFile("from"), "newer");
}

TEST_F(FileEnvFilesTest, RemovesFilesAndEmptyFoldersEachOnlyAsWhatItIs) {
  writeFile("file", "x");
  makeFolder("empty");
  makeFolder("full");
  writeFile("full/inside", "x");
  // Neither call does the other's work: an empty folder is not removed as a file, nor a file as a
  // folder.
  EXPECT_EQ(env().removeFile(path("empty")).kind(), ErrorKind::kIsADirectory);
  EXPECT_EQ(env().removeDirectory(path("file")).kind(), ErrorKind::kNotADirectory);
  EXPECT_EQ(env().removeDirectory(path("full")).kind(), ErrorKind::kNotEmpty);
  EXPECT_EQ(env().removeFile(path("missing")).kind(), ErrorKind::kNotFound);
  EXPECT_TRUE(exists("file"));
  EXPECT_TRUE(exists("empty"));

  ASSERT_TRUE(env().removeFile(path("file")));
  ASSERT_TRUE(env().removeDirectory(path("empty")));
  EXPECT_FALSE(exists("file"));
  EXPECT_FALSE(exists("empty"));

  // As on Windows, a read-only file is not deleted; its attribute has to go first.
  writeFile("read-only", "x");
  ASSERT_TRUE(env().setReadOnly(path("read-only"), true));
  EXPECT_EQ(env().removeFile(path("read-only")).kind(), ErrorKind::kAccessDenied);
  ASSERT_TRUE(env().setReadOnly(path("read-only"), false));
  EXPECT_TRUE(env().removeFile(path("read-only")));
}

TEST_F(FileEnvFilesTest, CreatesAndListsFolders) {
  ASSERT_TRUE(env().createDirectory(path("made")));
  EXPECT_EQ(env().createDirectory(path("made")).kind(), ErrorKind::kAlreadyExists);
  EXPECT_EQ(env().createDirectory(path("missing\\below")).kind(), ErrorKind::kNotFound);
  writeFile("made/one", "");
  // The name holds two accented letters as UTF-8 bytes, and the listing must give the same bytes
  // back.
  writeFile("made/d\xc3\xa9j\xc3\xa0 vu", "");
  makeFolder("made/sub");
  std::vector<std::string> names;
  ASSERT_TRUE(env().listDirectory(path("made"), &names));
  // The order of a listing is not part of what is checked.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"d\xc3\xa9j\xc3\xa0 vu", "one", "sub"}));
  ASSERT_TRUE(env().listDirectory(path("made\\sub"), &names));
  // The vector still held three names from the call before, so it must be cleared; the "." and
  // ".." entries are not reported.
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(env().listDirectory(path("made\\one"), &names).kind(), ErrorKind::kNotADirectory);
  EXPECT_EQ(env().listDirectory(path("missing"), &names).kind(), ErrorKind::kNotFound);
}

TEST_F(FileEnvFilesTest, CopiesBytesAndTheReadOnlyAttributeReplacingAFile) {
  writeFile("source", "content");
  ASSERT_TRUE(env().setReadOnly(path("source"), true));
  // Longer than the source on purpose: 16 bytes against 7, so a copy that did not cut off the old
  // content would leave its tail.
  writeFile("target", "older and longer");
  ASSERT_TRUE(env().copyFile(path("source"), path("target")));
  EXPECT_EQ(readFile("target"), "content");
  EXPECT_TRUE(env().pathInfo(path("target")).readOnly);
  ASSERT_TRUE(env().copyFile(path("source"), path("new")));
  EXPECT_EQ(readFile("new"), "content");
}

// The same file under another spelling or another hard link: refused before the target is
// opened, so the source keeps its bytes.
TEST_F(FileEnvFilesTest, ACopyOntoItsOwnSourceIsRefused) {
  makeFolder("sub");
  writeFile("source", "precious");
  ASSERT_TRUE(::CreateHardLinkW(wide(path("hard")).c_str(), wide(path("source")).c_str(), nullptr));
  // The name itself, a detour through a folder, another case and a second hard link. Comparing the
  // path texts would catch only the first; what they share is the identity of the file.
  const char* sameFile[] = {"source", "sub\\..\\source", "SOURCE", "hard"};
  for (const char* target : sameFile) {
    const Status status = env().copyFile(path("source"), path(target));
    EXPECT_EQ(status.kind(), ErrorKind::kInvalidArgument) << target;
  }
  EXPECT_EQ(readFile("source"), "precious");
}

TEST_F(FileEnvFilesTest, WhatIsNoRegularFileIsNotCopiedAndTheTargetStays) {
  makeFolder("folder");
  writeFile("target", "kept");
  EXPECT_EQ(env().copyFile(path("folder"), path("target")).kind(), ErrorKind::kIsADirectory);
  EXPECT_EQ(env().copyFile(path("missing"), path("target")).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(env().copyFile("NUL", path("target")).kind(), ErrorKind::kInvalidArgument);
  // A missing source must not leave an empty new file behind, as opening the target first would.
  EXPECT_EQ(env().copyFile(path("missing"), path("new")).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(readFile("target"), "kept");
  EXPECT_FALSE(exists("new"));
}

TEST_F(FileEnvFilesTest, TruncatesAndFlushesFilesAndFolders) {
  writeFile("file", "bytes");
  ASSERT_TRUE(env().truncateFile(path("file")));
  EXPECT_EQ(readFile("file"), "");
  EXPECT_TRUE(env().syncFile(path("file")));
  EXPECT_EQ(env().syncFile(path("missing")).kind(), ErrorKind::kNotFound);
  EXPECT_FALSE(exists("missing"));  // never made by the flush
  EXPECT_TRUE(env().syncDirectory(root()));
  EXPECT_EQ(env().syncDirectory(path("file")).kind(), ErrorKind::kNotADirectory);
  EXPECT_EQ(env().syncDirectory(path("missing")).kind(), ErrorKind::kNotFound);
}

TEST_F(FileEnvFilesTest, ReadOnlyIsTheAttribute) {
  writeFile("file", "x");
  ASSERT_TRUE(env().setReadOnly(path("file"), true));
  EXPECT_NE(attributesOf("file") & FILE_ATTRIBUTE_READONLY, 0u);
  PathInfo info = env().pathInfo(path("file"));
  EXPECT_TRUE(info.readOnly);
  // Read-only takes the write bit from the owner, the group and the others alike.
  EXPECT_EQ(info.mode & 0222, 0u);
  ASSERT_TRUE(env().setReadOnly(path("file"), false));
  EXPECT_EQ(attributesOf("file") & FILE_ATTRIBUTE_READONLY, 0u);
  info = env().pathInfo(path("file"));
  EXPECT_FALSE(info.readOnly);
  // Once the attribute is cleared, only the owner's write bit is required to be back.
  EXPECT_NE(info.mode & 0200, 0u);
  EXPECT_EQ(env().setReadOnly(path("missing"), true).kind(), ErrorKind::kNotFound);
}

}  // namespace
}  // namespace platform::win32
