#include "brumeutils/file_delete.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "brumeutils/folder_paths.h"
#include "brumeutils/utf.h"
#include "capture_utility_log.h"
#include "platform/fault_injection_env.h"
#include "support/sandbox.h"
#include "support/table_rows.h"

namespace {

using Op = platform::FaultInjectionEnv::Op;
using platform::ErrorKind;

class FileDeleteTest : public UtilityLogCaptureTest {
 protected:
  FileDeleteTest() : fault_(&testsupport::baseEnv()), use_(&fault_) {}
  std::string path() { return sandbox_.path("victim"); }
  std::vector<std::string> logged() {
    std::vector<std::string> lines;
    for (const CapturedUtilityLog& log : logs()) {
      lines.push_back(std::to_string(log.level) + " " + brume::utf16ToUtf8(log.className) + ": " +
                      brume::utf16ToUtf8(log.text));
    }
    return lines;
  }

  testsupport::Sandbox sandbox_;
  platform::FaultInjectionEnv fault_;
  platform::ScopedEnvOverride use_;
};

struct DeleteCase {
  const char* name;
  bool exists;
  bool readOnly;
  int refusals;  // deletions refused with access denied before one succeeds (-1: all)
  bool deleted;
  std::vector<std::string> log;  // "%p" for the path
};
void PrintTo(const DeleteCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

const DeleteCase kCases[] = {
    {"missing", false, false, 0, true, {}},
    {"plain", true, false, 0, true, {}},
    {"read_only_retried",
     true,
     true,
     1,
     true,
     {"20 FileUtils: File '%p' is with read-only. Its attribute is: '1'. UnSetting its "
      "read-only attr and retry deleting"}},
    {"refused_not_read_only",
     true,
     false,
     1,
     false,
     {"50 FileUtils: Failed to delete file: '%p' LastError:%e"}},
    {"read_only_still_refused",
     true,
     true,
     -1,
     false,
     {"20 FileUtils: File '%p' is with read-only. Its attribute is: '1'. UnSetting its "
      "read-only attr and retry deleting",
      "50 FileUtils: Failed to delete file: '%p' LastError:%e"}},
};

class FileDeleteTableTest : public FileDeleteTest,
                            public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(FileDeleteTableTest, DeletesWithOneReadOnlyRetry) {
  const DeleteCase& c = GetParam();
  if (c.exists) sandbox_.writeFile("victim", "x");
  if (c.readOnly) fault_.reportReadOnly("victim");
  if (c.refusals > 0) fault_.failOnce(Op::kRemoveFile, ErrorKind::kAccessDenied, "victim");
  if (c.refusals < 0) fault_.failAlways(Op::kRemoveFile, ErrorKind::kAccessDenied, "victim");
  EXPECT_EQ(brume::FileUtils::deleteFile(brume::utf8ToUtf16(path())), c.deleted);
  EXPECT_EQ(sandbox_.exists("victim"), !c.deleted);
  std::vector<std::string> expected;
  // %p the file's path, %e the system's code of a refusal.
  for (std::string line : c.log) {
    line.replace(line.find("%p"), 2, path());
    const size_t code = line.find("%e");
    if (code != std::string::npos) {
      line.replace(code, 2, std::to_string(platform::errorCodeAccessDenied()));
    }
    expected.push_back(line);
  }
  EXPECT_EQ(logged(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FileDeleteTableTest, ::testing::ValuesIn(kCases),
                         testsupport::kRowName);

TEST_F(FileDeleteTest, AttributeWordOfEachKind) {
  platform::PathInfo info;
  info.type = platform::PathType::kFile;
  EXPECT_EQ(brume::fileAttributesOf(info), 0x80u);
  info.readOnly = true;
  EXPECT_EQ(brume::fileAttributesOf(info), 0x1u);
  info.type = platform::PathType::kDirectory;
  EXPECT_EQ(brume::fileAttributesOf(info), 0x11u);
  info.readOnly = false;
  info.type = platform::PathType::kSymlink;
  EXPECT_EQ(brume::fileAttributesOf(info), 0x400u);
}

}  // namespace
