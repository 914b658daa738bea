#include "util/file_utils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "support/not_a_file.h"
#include "support/table_rows.h"

namespace {

using filetest::FileTest;
using filetest::n;
using filetest::Op;
using platform::ErrorKind;
using platform::PathType;

using Lines = std::vector<std::string>;

TEST_F(FileTest, FileExistsForFilesFoldersAndLinks) {
  sandbox().writeFile("f", "x");
  sandbox().makeDirectories("d");
  sandbox().makeSymlink(p("nowhere"), "dangling");
  for (const char* present : {"f", "d", "dangling"}) EXPECT_TRUE(utilFileExists(np(present)));
  EXPECT_TRUE(logged().empty());
  EXPECT_FALSE(utilFileExists(np("missing")));
  EXPECT_EQ(logged(), Lines{"10 Utilities: File '" + p("missing") + "' does not exist"});
}

TEST_F(FileTest, CreateDirectoryPath) {
  sandbox().writeFile("file", "x");
  sandbox().makeDirectories("there");
  sandbox().makeSymlink(p("there"), "link");
  struct Case {
    const char* path;
    bool created;
    int code;  // of the WARN line, 0 for none
  };
  const Case cases[] = {
      {"there", true, 0},  {"a/b/c", true, 0},       {"there/x/", true, 0},
      {"link/y", true, 0}, {"file", false, ENOTDIR}, {"file/sub", false, ENOTDIR},
  };
  for (const Case& c : cases) {
    log_.clear();
    EXPECT_EQ(utilCreateDirectoryPath(np(c.path)), c.created) << c.path;
    if (c.created) {
      EXPECT_EQ(info(c.path).type, PathType::kDirectory) << c.path;
      EXPECT_TRUE(logged().empty()) << c.path;
    } else {
      EXPECT_EQ(logged(), Lines{"40 Utilities: Unable to create directoryPath ...Error Code is:(" +
                                std::to_string(c.code) + "). At desired location:" + p(c.path)});
    }
  }
  EXPECT_EQ(info("there/y").type, PathType::kDirectory);
}

TEST_F(FileTest, CreateDirectoryPathReportsTheSystemError) {
  fault_.failAlways(Op::kCreateDirectory, ErrorKind::kAccessDenied, "denied");
  EXPECT_FALSE(utilCreateDirectoryPath(np("denied/x")));
  EXPECT_EQ(logged(), Lines{"40 Utilities: Unable to create directoryPath ...Error Code is:(" +
                            std::to_string(platform::errorCodeAccessDenied()) +
                            "). At desired location:" + p("denied/x")});
}

struct DeleteCase {
  const char* name;
  bool readOnly;       // the file reports the read-only attribute
  bool refusedOnce;    // the first deletion is refused with access denied
  bool refusedAlways;  // every deletion is refused
  bool retryReadOnly;
  bool deleted;
  std::vector<std::string> log;  // with "%p" for the path
};
void PrintTo(const DeleteCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

const DeleteCase kDeleteCases[] = {
    {"plain", false, false, false, true, true, {}},
    {"read_only_with_retry", true, true, false, true, true, {}},
    {"read_only_without_retry",
     true,
     true,
     false,
     false,
     false,
     {"50 Utilities: Failed to delete file: '%p' LastError:%e"}},
    {"denied_not_read_only",
     false,
     true,
     false,
     true,
     false,
     {"30 Utilities: File '%p' is not read-only. Its attribute is: '128'",
      "50 Utilities: Failed to delete file: '%p' LastError:%e"}},
    {"read_only_still_refused",
     true,
     false,
     true,
     true,
     false,
     {"50 Utilities: Failed to delete file: '%p' LastError:%e"}},
};

class DeleteFileTest : public FileTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteFileTest, DeletesWithReadOnlyRetry) {
  const DeleteCase& c = GetParam();
  sandbox().writeFile("victim", "x");
  if (c.readOnly) fault_.reportReadOnly("victim");
  if (c.refusedOnce) fault_.failOnce(Op::kRemoveFile, ErrorKind::kAccessDenied, "victim");
  if (c.refusedAlways) fault_.failAlways(Op::kRemoveFile, ErrorKind::kAccessDenied, "victim");
  int lastError = 0;
  EXPECT_EQ(utilDeleteFileWithError(np("victim"), c.retryReadOnly, &lastError), c.deleted);
  EXPECT_EQ(sandbox().exists("victim"), !c.deleted);
  EXPECT_EQ(lastError, c.deleted ? 0 : platform::errorCodeAccessDenied());
  // %p the file's path, %e the system's code of a refusal.
  Lines expected;
  for (std::string line : c.log) {
    line.replace(line.find("%p"), 2, p("victim"));
    const size_t code = line.find("%e");
    if (code != std::string::npos) {
      line.replace(code, 2, std::to_string(platform::errorCodeAccessDenied()));
    }
    expected.push_back(line);
  }
  EXPECT_EQ(logged(), expected);
  if (c.readOnly && c.refusedOnce && c.retryReadOnly) {
    EXPECT_EQ(fault_.callCount(Op::kSetReadOnly), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DeleteFileTest, ::testing::ValuesIn(kDeleteCases),
                         testsupport::kRowName);

TEST_F(FileTest, DeleteMissingFileLogsOnlyTheTrace) {
  EXPECT_TRUE(utilDeleteFile(np("missing"), true));
  EXPECT_EQ(logged(), Lines{"10 Utilities: File '" + p("missing") + "' does not exist"});
}

TEST_F(FileTest, DeleteRefusesAFolder) {
  sandbox().makeDirectories("folder");
  EXPECT_FALSE(utilDeleteFile(np("folder"), true));
  EXPECT_TRUE(sandbox().exists("folder"));
  ASSERT_EQ(logged().size(), 1u);
  EXPECT_EQ(logged()[0].rfind("50 Utilities: Failed to delete file: '" + p("folder"), 0), 0u);
}

TEST_F(FileTest, DeleteFileAtPathHasNoReadOnlyRetry) {
  sandbox().writeFile("a", "x");
  EXPECT_TRUE(utilDeleteFileAtPath(p("a")));
  EXPECT_FALSE(sandbox().exists("a"));
  sandbox().writeFile("b", "x");
  fault_.reportReadOnly("b");
  fault_.failOnce(Op::kRemoveFile, ErrorKind::kAccessDenied, "b");
  EXPECT_FALSE(utilDeleteFileAtPath(p("b")));
  EXPECT_EQ(fault_.callCount(Op::kSetReadOnly), 0);
}

TEST_F(FileTest, CopyMakesAFreshPlainCopy) {
  sandbox().writeFile("src", "new bytes");
  chmod("src", 0444);
  sandbox().writeFile("dst", "old");
  EXPECT_TRUE(utilCopySrcFileToDstFile(np("src"), np("dst")));
  EXPECT_EQ(sandbox().readFile("dst"), "new bytes");
  EXPECT_FALSE(info("dst").readOnly);
  EXPECT_EQ(fault_.callCount(Op::kSyncFile), 1);
}

TEST_F(FileTest, CopyReplacesAReadOnlyDestination) {
  sandbox().writeFile("src", "new");
  sandbox().writeFile("dst", "old");
  fault_.reportReadOnly("dst");
  fault_.failOnce(Op::kRemoveFile, ErrorKind::kAccessDenied, "dst");
  EXPECT_TRUE(utilCopySrcFileToDstFile(np("src"), np("dst")));
  EXPECT_EQ(sandbox().readFile("dst"), "new");
}

TEST_F(FileTest, CopyFailures) {
  // Missing source.
  sandbox().writeFile("dst", "old");
  EXPECT_FALSE(utilCopySrcFileToDstFile(np("missing"), np("dst")));
  EXPECT_EQ(logged(),
            (Lines{"10 Utilities: File '" + p("missing") + "' does not exist",
                   "50 Utilities: Source file does not exist in utilCopySrcFileToDstFile"}));
  EXPECT_EQ(sandbox().readFile("dst"), "old");
  // Destination that cannot be deleted: the deletion reports, nothing is copied.
  sandbox().writeFile("src", "new");
  fault_.failOnce(Op::kRemoveFile, ErrorKind::kIoError, "dst");
  log_.clear();
  EXPECT_FALSE(utilCopySrcFileToDstFile(np("src"), np("dst")));
  EXPECT_EQ(logged(), Lines{"50 Utilities: Failed to delete file: '" + p("dst") + "' LastError:" +
                            std::to_string(platform::errorCodeFor(ErrorKind::kIoError))});
  EXPECT_EQ(fault_.callCount(Op::kCopyFile), 0);
  // The copy itself fails: no destination is left.
  fault_.failOnce(Op::kCopyFile, ErrorKind::kNoSpace);
  log_.clear();
  EXPECT_FALSE(utilCopySrcFileToDstFile(np("src"), np("dst")));
  EXPECT_EQ(logged(),
            Lines{"50 Utilities: Failed to copy file at the destination:'" + p("dst") +
                  "'. LastError: " + std::to_string(platform::errorCodeFor(ErrorKind::kNoSpace))});
  EXPECT_FALSE(sandbox().exists("dst"));
}

TEST_F(FileTest, CopyOntoItselfKeepsTheSource) {
  sandbox().writeFile("folder/src", "only copy");
  sandbox().makeSymlink(p("folder"), "linked");
  sandbox().makeSymlink(p("folder/src"), "link-to-src");
  // The same path, the same file through a linked folder, and through a file link.
  for (const char* destination : {"folder/src", "linked/src", "link-to-src"}) {
    log_.clear();
    EXPECT_FALSE(utilCopySrcFileToDstFile(np("folder/src"), np(destination))) << destination;
    EXPECT_EQ(logged(), Lines{"50 Utilities: Failed to copy file at the destination:'" +
                              p(destination) + "'. LastError: " + std::to_string(EINVAL)})
        << destination;
    EXPECT_EQ(sandbox().readFile("folder/src"), "only copy") << destination;
  }
  EXPECT_EQ(fault_.callCount(Op::kRemoveFile), 0);
  EXPECT_EQ(fault_.callCount(Op::kCopyFile), 0);
}

// A FIFO would block the copy and the flush for ever; a folder cannot be copied. Both are
// refused before the destination is deleted.
TEST_F(FileTest, CopyAndFlushTakeOnlyRegularFiles) {
  using testsupport::NotAFile;
  struct Case {
    const char* source;
    NotAFile what;
    int error;
  } cases[] = {{"fifo", NotAFile::kFifo, EINVAL}, {"folder", NotAFile::kFolder, EISDIR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    sandbox().writeFile("dst", "old");
    testsupport::putInPlace(p(c.source), c.what);
    log_.clear();
    bool copied = true;
    bool flushed = true;
    ASSERT_TRUE(testsupport::returnsWithoutAWriter(p(c.source), [&] {
      copied = utilCopySrcFileToDstFile(np(c.source), np("dst"));
      flushed = utilFlushFileToDisk(np(c.source));
    }));
    EXPECT_FALSE(copied);
    EXPECT_FALSE(flushed);
    EXPECT_EQ(logged(), Lines{"50 Utilities: Failed to copy file at the destination:'" + p("dst") +
                              "'. LastError: " + std::to_string(c.error)});
    EXPECT_EQ(sandbox().readFile("dst"), "old");
  }
  EXPECT_EQ(fault_.callCount(Op::kRemoveFile), 0);
}

TEST_F(FileTest, CreateDirectoryPathGivesTheModeToFoldersItMakes) {
  sandbox().makeDirectories("old");
  chmod("old", 0755);
  EXPECT_TRUE(utilCreateDirectoryPath(np("old/a/b"), platform::Access::kOwnerOnly));
  EXPECT_EQ(info("old").mode, 0755u);
  EXPECT_EQ(info("old/a").mode, 0700u);
  EXPECT_EQ(info("old/a/b").mode, 0700u);
}

TEST_F(FileTest, FlushNeitherCreatesNorFailsLoudly) {
  EXPECT_FALSE(utilFlushFileToDisk(u""));
  EXPECT_FALSE(utilFlushFileToDisk(np("missing")));
  EXPECT_FALSE(sandbox().exists("missing"));
  sandbox().writeFile("f", "x");
  EXPECT_TRUE(utilFlushFileToDisk(np("f")));
  EXPECT_TRUE(logged().empty());
}

}  // namespace
