// The POSIX Env's file and folder services, against a real sandboxed file system.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/env.h"
#include "support/not_a_file.h"
#include "support/sandbox.h"

namespace platform {
namespace {

using testsupport::SandboxTest;

// Checks the default Env's file calls on a real file system: opening, reading, writing, copying,
// renaming, links, modes and syncing. write() puts a file in the sandbox and returns its path,
// because the sandbox takes relative names and Env takes paths. Results are read back through
// sandbox() or pathInfo(), so a call's own report is not the only evidence. Outputs are often
// seeded with text such as "stale" or "unchanged", which shows whether a call replaced them or
// left them alone. EnvNotAFileTest builds on this fixture and adds entries that are not regular
// files.
class EnvFilesTest : public SandboxTest {
 protected:
  Env& env_ = defaultEnv();

  std::string write(const std::string& relative, const std::string& bytes) {
    sandbox().writeFile(relative, bytes);
    return sandbox().path(relative);
  }
};

TEST_F(EnvFilesTest, RandomAccessReadsAtOffsetsAndStopsAtTheEnd) {
  const std::string path = write("data.bin", std::string("0123456789"));
  std::unique_ptr<RandomAccessFile> file;
  ASSERT_TRUE(env_.openRandomAccess(path, &file));
  struct Case {
    uint64_t offset;
    // Of ten bytes, offset 6 with length 4 ends exactly at the end, and offset 8 with length 10
    // has two left, "89". Starting at the end (10) or past it (99) succeeds with an empty string.
    size_t length;
    const char* expected;
  } cases[] = {{0, 4, "0123"}, {6, 4, "6789"}, {8, 10, "89"}, {10, 4, ""}, {99, 1, ""}};
  for (const Case& c : cases) {
    // The seed shows that a read at the end empties the output and does not leave the old text.
    std::string data = "stale";
    ASSERT_TRUE(file->read(c.offset, c.length, &data));
    EXPECT_EQ(data, c.expected) << c.offset;
  }
  std::unique_ptr<RandomAccessFile> missing;
  EXPECT_EQ(env_.openRandomAccess(sandbox().path("missing"), &missing).kind(),
            ErrorKind::kNotFound);
  EXPECT_EQ(missing, nullptr);
}

TEST_F(EnvFilesTest, PathInfoTellsTheKindOfEachPath) {
  const std::string file = write("a.txt", "12345");
  sandbox().makeDirectories("folder");
  sandbox().makeSymlink(file, "link");
  sandbox().makeSymlink(sandbox().path("nowhere"), "dangling");
  // The table keeps only the c_str() pointer, so this string must be a named variable that
  // outlives it.
  const std::string tooLong = "folder/" + std::string(300, 'x');  // longer than a name may be
  struct Case {
    const char* relative;
    PathType type;
  } cases[] = {{"a.txt", PathType::kFile},
               {"folder", PathType::kDirectory},
               {"link", PathType::kSymlink},
               {"dangling", PathType::kSymlink},
               {"missing", PathType::kMissing},
               {"a.txt/below", PathType::kMissing},  // a file is no folder: nothing below it
               // Something that cannot be looked at is not missing: nothing takes its place.
               {tooLong.c_str(), PathType::kUnreadable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(env_.pathInfo(sandbox().path(c.relative)).type, c.type);
    // exists() is false for kMissing alone. A dangling link and a path that cannot be looked at
    // count as existing, so a caller does not take the place for free.
    EXPECT_EQ(env_.exists(sandbox().path(c.relative)), c.type != PathType::kMissing);
  }
  PathInfo info = env_.pathInfo(file);
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.ownerId, env_.userId());
  EXPECT_GT(info.modifiedMicros, 0);
}

// A 32-bit build still sees a file stamped after 2038, with its time.
TEST_F(EnvFilesTest, PathInfoSeesFilesStampedAfter2038) {
  const std::string file = write("future.txt", "x");
  // The largest signed 32-bit number is 2147483647, so this value does not fit a 32-bit time. In
  // microseconds it is about 2.2e15, well within int64_t.
  const int64_t seconds2040 = 2208988800;  // 2040-01-01
  // The first entry is the access time, the second the modification time; the test looks at the
  // second.
  struct timespec times[2] = {{static_cast<time_t>(seconds2040), 0},
                              {static_cast<time_t>(seconds2040), 0}};
  // Stamped after the file is written, as a later write would set the time back to now.
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  const PathInfo info = env_.pathInfo(file);
  EXPECT_EQ(info.type, PathType::kFile);
  EXPECT_EQ(info.modifiedMicros, seconds2040 * 1000000);
}

TEST_F(EnvFilesTest, ReadOnlyIsTheAbsenceOfEveryWriteBit) {
  const std::string file = write("ro.txt", "x");
  ASSERT_TRUE(env_.setPermissions(file, 0644));
  EXPECT_FALSE(env_.pathInfo(file).readOnly);
  ASSERT_TRUE(env_.setReadOnly(file, true));
  EXPECT_TRUE(env_.pathInfo(file).readOnly);
  // Clearing the three write bits turns 0644 into 0444. Undoing it gives write back to the owner
  // alone: 0444 with 0200 is 0644 again, not 0666.
  EXPECT_EQ(env_.pathInfo(file).mode, 0444u);
  ASSERT_TRUE(env_.setReadOnly(file, false));
  EXPECT_FALSE(env_.pathInfo(file).readOnly);
  EXPECT_EQ(env_.pathInfo(file).mode, 0644u);
  EXPECT_EQ(env_.setReadOnly(sandbox().path("missing"), true).kind(), ErrorKind::kNotFound);
}

TEST_F(EnvFilesTest, ReadFileWholeOrPrefix) {
  // The length is spelled out because a string made from the literal alone would end at the NUL,
  // after "ab".
  const std::string bytes("ab\0cd", 5);
  const std::string file = write("bin", bytes);
  std::string data;
  ASSERT_TRUE(env_.readFile(file, &data));
  EXPECT_EQ(data, bytes);
  ASSERT_TRUE(env_.readFile(file, &data, 2));
  EXPECT_EQ(data, "ab");
  // A limit beyond the end is no error; the whole file comes back.
  ASSERT_TRUE(env_.readFile(file, &data, 100));
  EXPECT_EQ(data, bytes);
  data = "untouched";
  Status missing = env_.readFile(sandbox().path("missing"), &data);
  EXPECT_EQ(missing.kind(), ErrorKind::kNotFound);
  EXPECT_EQ(missing.code(), errorCodeNotFound());
  EXPECT_EQ(data, "untouched");
  EXPECT_EQ(env_.readFile(sandbox().home(), &data).kind(), ErrorKind::kIsADirectory);
}

// The buffer is sized from the open file: sizes around the first step, and far beyond it.
TEST_F(EnvFilesTest, ReadFileOfEverySizeIsWhole) {
  // Sizes one below, at and one above 4096 catch a loop that stops a byte early or asks once too
  // few. Size 0 must still clear the stale output.
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // 26 does not divide 4096 (the remainder is 14), so the byte at offset 4096 is 'o' and not
    // 'a'. A block read twice or skipped therefore shows up as a difference.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    const std::string file = write("sized", bytes);
    std::string data = "stale";
    ASSERT_TRUE(env_.readFile(file, &data));
    EXPECT_EQ(data, bytes);
    // Sizes 0 and 1 both halve to 0, so this also checks that a limit of 0 gives an empty string
    // and not the whole file.
    ASSERT_TRUE(env_.readFile(file, &data, size / 2));
    EXPECT_EQ(data, bytes.substr(0, size / 2));
  }
}

// Crosses each of the four modes with a file that is there and one that is not, and checks the
// status, the content and the permissions.
TEST_F(EnvFilesTest, OpenModes) {
  struct Case {
    const char* name;
    bool present;
    OpenMode mode;
    ErrorKind expected;
    // The file's content when the case is over; nullptr means that no file may exist. A refused
    // kCreateNew leaves "old", since the X is never written.
    const char* contentAfterWritingX;
  } cases[] = {
      {"truncate present", true, OpenMode::kTruncate, ErrorKind::kNone, "X"},
      {"truncate missing", false, OpenMode::kTruncate, ErrorKind::kNone, "X"},
      {"append present", true, OpenMode::kAppend, ErrorKind::kNone, "oldX"},
      {"append missing", false, OpenMode::kAppend, ErrorKind::kNone, "X"},
      {"create new present", true, OpenMode::kCreateNew, ErrorKind::kAlreadyExists, "old"},
      {"create new missing", false, OpenMode::kCreateNew, ErrorKind::kNone, "X"},
      {"append existing present", true, OpenMode::kAppendExisting, ErrorKind::kNone, "oldX"},
      {"append existing missing", false, OpenMode::kAppendExisting, ErrorKind::kNotFound, nullptr},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own name, so a file made by one case cannot be present in a later
    // "missing" case.
    const std::string relative = "mode" + std::to_string(index++);
    if (c.present) write(relative, "old");
    // The rights asked for apply to a file the call makes (owner-only: 0600); a file there
    // keeps its own.
    const uint32_t expectedMode =
        c.present ? env_.pathInfo(sandbox().path(relative)).mode : uint32_t{0600};
    std::unique_ptr<WritableFile> file;
    Status status = env_.openWritable(sandbox().path(relative), c.mode, &file, Access::kOwnerOnly);
    EXPECT_EQ(status.kind(), c.expected);
    if (status) {
      ASSERT_NE(file, nullptr);
      ASSERT_TRUE(file->append("X"));
      ASSERT_TRUE(file->sync());
      // size() counts what was there before: appending X to "old" gives 4, not 1.
      EXPECT_EQ(file->size(), std::string(c.contentAfterWritingX).size());
      // The mode seen through the open file and the one seen by path must agree.
      EXPECT_EQ(file->permissions(), expectedMode);
      EXPECT_EQ(env_.pathInfo(sandbox().path(relative)).mode, expectedMode);
      ASSERT_TRUE(file->close());
    } else {
      EXPECT_EQ(file, nullptr);
    }
    if (c.contentAfterWritingX != nullptr) {
      EXPECT_EQ(sandbox().readFile(relative), c.contentAfterWritingX);
    } else {
      EXPECT_FALSE(sandbox().exists(relative));
    }
  }
}

TEST_F(EnvFilesTest, FileIsClosedByItsDestructor) {
  const std::string path = sandbox().path("closed");
  {
    // The inner scope destroys the file before the content is read, so the line must reach the
    // disk without a call to close().
    std::unique_ptr<WritableFile> file;
    ASSERT_TRUE(env_.openWritable(path, OpenMode::kTruncate, &file));
    ASSERT_TRUE(file->append("line\n"));
  }
  EXPECT_EQ(sandbox().readFile("closed"), "line\n");
}

TEST_F(EnvFilesTest, RenameReplacesAFile) {
  const std::string from = write("from", "new");
  const std::string to = write("to", "old");
  // An existing target is replaced here, while DirectoryHandle::rename() refuses with
  // kAlreadyExists.
  ASSERT_TRUE(env_.rename(from, to));
  EXPECT_FALSE(sandbox().exists("from"));
  EXPECT_EQ(sandbox().readFile("to"), "new");
  // The source went away with the first rename, so repeating it finds nothing to move.
  EXPECT_EQ(env_.rename(from, to).kind(), ErrorKind::kNotFound);
}

TEST_F(EnvFilesTest, RemovingFilesAndFolders) {
  const std::string file = write("dir/file", "x");
  // The folder still holds a file, so it cannot go yet; the same call succeeds below once the file
  // is removed.
  EXPECT_EQ(env_.removeDirectory(sandbox().path("dir")).kind(), ErrorKind::kNotEmpty);
  EXPECT_EQ(env_.removeFile(sandbox().path("dir")).kind(), ErrorKind::kIsADirectory);
  ASSERT_TRUE(env_.removeFile(file));
  ASSERT_TRUE(env_.removeDirectory(sandbox().path("dir")));
  EXPECT_EQ(env_.removeFile(file).kind(), ErrorKind::kNotFound);
}

TEST_F(EnvFilesTest, CreateDirectoryMakesOneLevel) {
  EXPECT_TRUE(env_.createDirectory(sandbox().path("one")));
  EXPECT_EQ(env_.createDirectory(sandbox().path("one")).kind(), ErrorKind::kAlreadyExists);
  // The parent "a" does not exist and is not made on the way.
  EXPECT_EQ(env_.createDirectory(sandbox().path("a/b")).kind(), ErrorKind::kNotFound);
  write("plain", "x");
  // A file as the parent gives kNotADirectory here, although pathInfo() reports a path below a
  // file as kMissing.
  EXPECT_EQ(env_.createDirectory(sandbox().path("plain/sub")).kind(), ErrorKind::kNotADirectory);
}

TEST_F(EnvFilesTest, ListDirectoryNamesEveryEntryButDots) {
  write("list/a", "");
  write("list/b.txt", "");
  sandbox().makeDirectories("list/sub");
  std::vector<std::string> names;
  ASSERT_TRUE(env_.listDirectory(sandbox().path("list"), &names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b.txt", "sub"}));
  EXPECT_EQ(env_.listDirectory(sandbox().path("none"), &names).kind(), ErrorKind::kNotFound);
}

TEST_F(EnvFilesTest, CopyFileCopiesBytesAndModeOverAnExistingFile) {
  std::string big(100000, '\0');
  // 7 and 256 share no factor, so the pattern runs through all 256 byte values, NUL included,
  // before it repeats. Text handling or a lost byte would change the result.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  const std::string from = write("src", big);
  // The copy's mode is expected to be this one, whatever mode the existing destination had.
  ASSERT_TRUE(env_.setPermissions(from, 0640));
  const std::string to = write("dst", "previous longer content");
  ASSERT_TRUE(env_.copyFile(from, to));
  EXPECT_EQ(sandbox().readFile("dst"), big);
  EXPECT_EQ(env_.pathInfo(to).mode, 0640u);
  EXPECT_EQ(env_.copyFile(sandbox().path("none"), to).kind(), ErrorKind::kNotFound);
}

TEST_F(EnvFilesTest, CopyFileOntoItselfKeepsTheFile) {
  const std::string file = write("self", "precious");
  sandbox().makeSymlink(file, "alias");
  // Opening the destination for truncation would empty the source before it was read, so copying a
  // file onto itself must be refused up front.
  EXPECT_EQ(env_.copyFile(file, file).kind(), ErrorKind::kInvalidArgument);
  // The two paths differ as text but lead to one file, so comparing strings would not be enough. A
  // link to some other file is not refused but replaced, as a later test shows.
  EXPECT_EQ(env_.copyFile(file, sandbox().path("alias")).kind(), ErrorKind::kInvalidArgument);
  EXPECT_EQ(sandbox().readFile("self"), "precious");
}

TEST_F(EnvFilesTest, TruncateAndSync) {
  const std::string file = write("t", "content");
  ASSERT_TRUE(env_.syncFile(file));
  ASSERT_TRUE(env_.truncateFile(file));
  EXPECT_EQ(env_.pathInfo(file).size, 0u);
  EXPECT_EQ(env_.syncFile(sandbox().path("none")).kind(), ErrorKind::kNotFound);
  // Syncing a folder concerns its entries, such as a new or renamed file's name, which syncing the
  // file alone need not make lasting.
  ASSERT_TRUE(env_.syncDirectory(sandbox().root()));
  EXPECT_EQ(env_.syncDirectory(sandbox().path("none")).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(env_.syncDirectory(file).kind(), ErrorKind::kNotADirectory);
}

// Callers rely on a failed call leaving its output as it was.
TEST_F(EnvFilesTest, FailuresLeaveOutputsUntouched) {
  // The parent folder is missing too, so even kAppend, which can make a file, has nowhere to make
  // it.
  const std::string missing = sandbox().path("none/such");
  const std::string plain = write("plain", "x");
  std::vector<std::string> names = {"kept"};
  EXPECT_EQ(env_.listDirectory(plain, &names).kind(), ErrorKind::kNotADirectory);
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  std::string text = "kept";
  EXPECT_EQ(env_.realPath(missing, &text).kind(), ErrorKind::kNotFound);
  // A plain file is no link to read, which gives kInvalidArgument and not kNotFound.
  EXPECT_EQ(env_.readLink(plain, &text).kind(), ErrorKind::kInvalidArgument);
  EXPECT_EQ(env_.readFile(missing, &text, 4).kind(), ErrorKind::kNotFound);
  // One check serves the three calls above: a write by any of them would have replaced the seed.
  EXPECT_EQ(text, "kept");
  std::unique_ptr<WritableFile> file;
  EXPECT_EQ(env_.openWritable(missing, OpenMode::kAppend, &file).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(env_.openWritable(sandbox().home(), OpenMode::kAppend, &file).kind(),
            ErrorKind::kIsADirectory);
  EXPECT_EQ(file, nullptr);
  std::unique_ptr<FileLock> lock;
  EXPECT_EQ(env_.lockFile(missing, 0, &lock).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(lock, nullptr);
  // A destination that cannot be opened is not removed.
  sandbox().makeDirectories("folder");
  EXPECT_EQ(env_.copyFile(plain, sandbox().path("folder")).kind(), ErrorKind::kIsADirectory);
  EXPECT_EQ(env_.pathInfo(sandbox().path("folder")).type, PathType::kDirectory);
}

// A copy's bytes are never in a file that more users may open than its source's: the copy
// is a new file with at most the source's bits, not the destination file that was there
// (whoever held that one open keeps its old bytes), and a link at the destination is
// replaced, never written through.
TEST_F(EnvFilesTest, ACopyIsANewFileNeverWiderThanItsSource) {
  const std::string from = write("private", "secret");
  // The source is narrower than the destination's 0644, so keeping the old destination's mode
  // would open the secret to others.
  ASSERT_TRUE(env_.setPermissions(from, 0600));
  const std::string to = write("open", "old");
  ASSERT_TRUE(env_.setPermissions(to, 0644));
  // This descriptor must be opened before the copy, so that it refers to the old destination file.
  const int heldOpen = ::open(to.c_str(), O_RDONLY);
  ASSERT_GE(heldOpen, 0);
  ASSERT_TRUE(env_.copyFile(from, to));
  EXPECT_EQ(sandbox().readFile("open"), "secret");
  EXPECT_EQ(env_.pathInfo(to).mode, 0600u);
  // Zero-filled, so the three bytes read are followed by a NUL and form a proper string.
  char seen[16] = {};
  // Reading the 3 bytes of "old" shows that the copy did not write into the old file; "secret"
  // would have given 6.
  EXPECT_EQ(::read(heldOpen, seen, sizeof(seen)), 3);
  EXPECT_EQ(std::string(seen), "old");
  ::close(heldOpen);

  const std::string target = write("elsewhere", "untouched");
  sandbox().makeSymlink(target, "link");
  ASSERT_TRUE(env_.copyFile(from, sandbox().path("link")));
  // pathInfo() reports links as links, so kFile means that the link itself was replaced.
  EXPECT_EQ(env_.pathInfo(sandbox().path("link")).type, PathType::kFile);
  EXPECT_EQ(sandbox().readFile("link"), "secret");
  EXPECT_EQ(sandbox().readFile("elsewhere"), "untouched");
  // Nothing of the copy is left beside it.
  std::vector<std::string> names;
  ASSERT_TRUE(env_.listDirectory(sandbox().root(), &names));
  std::sort(names.begin(), names.end());
  // The test made "elsewhere", "link", "open" and "private"; the other five names come from the
  // sandbox's own set-up. An extra name would be a leftover of copying.
  EXPECT_EQ(names, (std::vector<std::string>{"config", "data", "elsewhere", "home", "link", "open",
                                             "private", "sysroot", "tmp"}));
}

// A file is only ever made by an exclusive creation that follows no link: a link to
// nowhere at the path (which open(2) would make the target of) fails every opening that
// may create, and its target stays unmade; the rights asked for are the file's from the
// first byte.
TEST_F(EnvFilesTest, FilesAreMadeWithTheirRightsAndNeverThroughALink) {
  sandbox().makeSymlink(sandbox().path("made-elsewhere"), "dangling");
  // kAppendExisting is left out because it does not make files.
  for (const OpenMode mode : {OpenMode::kTruncate, OpenMode::kAppend, OpenMode::kCreateNew}) {
    std::unique_ptr<WritableFile> file;
    EXPECT_FALSE(env_.openWritable(sandbox().path("dangling"), mode, &file, Access::kOwnerOnly));
    EXPECT_EQ(file, nullptr);
  }
  EXPECT_FALSE(sandbox().exists("made-elsewhere"));
  for (const OpenMode mode : {OpenMode::kTruncate, OpenMode::kAppend, OpenMode::kCreateNew}) {
    // The mode's number in the name gives each mode a path where nothing exists yet.
    const std::string path = sandbox().path("new-" + std::to_string(static_cast<int>(mode)));
    std::unique_ptr<WritableFile> file;
    ASSERT_TRUE(env_.openWritable(path, mode, &file, Access::kOwnerOnly));
    EXPECT_EQ(file->permissions(), 0600u);
    // An existing file is opened as it is.
    file.reset();
    // kCreateNew would refuse the file just made, so reopening is tried with the other two modes.
    if (mode != OpenMode::kCreateNew) {
      // No rights are given this time, and the file still keeps its 0600.
      ASSERT_TRUE(env_.openWritable(path, mode, &file));
      EXPECT_EQ(file->permissions(), 0600u);
    }
  }
}

TEST_F(EnvFilesTest, SymlinksAreMadeReadAndResolved) {
  const std::string target = write("real/target", "t");
  const std::string link = sandbox().path("alias");
  ASSERT_TRUE(env_.createSymlink(target, link));
  // A second link at the same path is refused, not put in place of the first.
  EXPECT_EQ(env_.createSymlink(target, link).kind(), ErrorKind::kAlreadyExists);
  std::string read;
  ASSERT_TRUE(env_.readLink(link, &read));
  EXPECT_EQ(read, target);
  std::string resolved, expected;
  ASSERT_TRUE(env_.realPath(link, &resolved));
  // Both sides go through realPath(), so a link somewhere in the sandbox's own path does not upset
  // the comparison.
  ASSERT_TRUE(env_.realPath(target, &expected));
  EXPECT_EQ(resolved, expected);
  EXPECT_EQ(env_.readLink(target, &read).kind(), ErrorKind::kInvalidArgument);
  // Removing the link leaves its target.
  ASSERT_TRUE(env_.removeFile(link));
  EXPECT_TRUE(sandbox().exists("real/target"));
}

// What another user may put where a file is read: a FIFO (which would block the reader
// for ever), a link to an endless device, a folder.
struct NotAFile {
  // Serves as the entry's name in the sandbox and as the trace label.
  const char* name;
  // The kind that reading, syncing and copying from the entry must all report.
  ErrorKind kind;
};
// The names must match the entries that EnvNotAFileTest::SetUp() makes. Calls by path follow the
// link "zero", so its refusal is about the device behind it.
constexpr NotAFile kNotFiles[] = {{"fifo", ErrorKind::kInvalidArgument},
                                  {"zero", ErrorKind::kInvalidArgument},
                                  {"folder", ErrorKind::kIsADirectory}};

class EnvNotAFileTest : public EnvFilesTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, before the sandbox is given further entries.
    EnvFilesTest::SetUp();
    testsupport::putInPlace(sandbox().path("fifo"), testsupport::NotAFile::kFifo);
    testsupport::putInPlace(sandbox().path("zero"), testsupport::NotAFile::kZeroLink);
    testsupport::putInPlace(sandbox().path("folder"), testsupport::NotAFile::kFolder);
  }
};

TEST_F(EnvNotAFileTest, ReadsRefuseAnythingButARegularFileAtOnce) {
  for (const NotAFile& c : kNotFiles) {
    SCOPED_TRACE(c.name);
    const std::string path = sandbox().path(c.name);
    std::string whole = "unchanged";
    // Kept apart from the whole read's output, so a failure tells which form of readFile() wrote
    // to its string.
    std::string first = "unchanged";
    std::unique_ptr<RandomAccessFile> file;
    // Filled inside the lambda and compared after it, so the status must live out here.
    Status synced;
    ASSERT_TRUE(testsupport::returnsWithoutAWriter(path, [&] {
      EXPECT_EQ(env_.readFile(path, &whole).kind(), c.kind);
      EXPECT_EQ(env_.readFile(path, &first, 16).kind(), c.kind);
      EXPECT_EQ(env_.openRandomAccess(path, &file).kind(), c.kind);
      synced = env_.syncFile(path);
    }));
    EXPECT_EQ(whole, "unchanged");
    EXPECT_EQ(first, "unchanged");
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(synced.kind(), c.kind);
  }
}

TEST_F(EnvNotAFileTest, CopyFromAnythingButARegularFileLeavesTheTargetAlone) {
  // The target is made once and checked after each case, so a change is pinned to the source that
  // caused it.
  const std::string to = write("target", "kept");
  for (const NotAFile& c : kNotFiles) {
    SCOPED_TRACE(c.name);
    const std::string from = sandbox().path(c.name);
    Status copied;
    ASSERT_TRUE(
        testsupport::returnsWithoutAWriter(from, [&] { copied = env_.copyFile(from, to); }));
    EXPECT_EQ(copied.kind(), c.kind);
    // The source has to be refused before the target is emptied or replaced.
    EXPECT_EQ(sandbox().readFile("target"), "kept");
  }
}

// A sparse file costs no disk: the limit is checked on its size, nothing is read.
TEST_F(EnvFilesTest, AWholeReadStopsAtItsLimit) {
  const std::string path = write("large", "");
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Growing an empty file this way leaves a hole, one byte longer than a whole read accepts.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kWholeFileMaxBytes + 1)), 0);
    ::close(fd);
  }
  std::string data = "unchanged";
  // A file over the limit is refused outright; handing back its first part would look like a
  // complete read.
  const Status refused = env_.readFile(path, &data);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.code(), errorCodeFileTooLarge());
  EXPECT_EQ(data, "unchanged");
  // A stated prefix is still read.
  ASSERT_TRUE(env_.readFile(path, &data, 4));
  // A hole reads as zero bytes, so the four-byte prefix is four NULs.
  EXPECT_EQ(data, std::string(4, '\0'));
  // At the limit the file is read whole.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kWholeFileMaxBytes)), 0);
  ASSERT_TRUE(env_.readFile(path, &data));
  // The limit is inclusive: exactly kWholeFileMaxBytes is read, one byte more is refused.
  EXPECT_EQ(data.size(), kWholeFileMaxBytes);
}

}  // namespace
}  // namespace platform
