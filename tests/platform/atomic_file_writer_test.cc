// The atomic writer: the new bytes in place with the rights of the file they replace, the
// folder synced after the rename, and a failure before the rename leaving the old file whole
// with no temporary file behind.
#include "platform/atomic_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/fault_injection_env.h"
#include "support/ended_process.h"
#include "support/sandbox.h"

namespace platform {
namespace {

using Op = FaultInjectionEnv::Op;

constexpr char kOld[] = "<prefs><property key=\"a\">old</property></prefs>";
constexpr char kNew[] = "<prefs><property key=\"a\">new</property></prefs>";

class AtomicFileWriterTest : public testsupport::SandboxTest {
 protected:
  void SetUp() override {
    sandbox().makeDirectories("Brume");
    sandbox().writeFile("Brume/A.default.prefs", kOld);
    path_ = sandbox().path("Brume/A.default.prefs");
  }
  std::vector<std::string> folderEntries() {
    std::vector<std::string> names;
    EXPECT_TRUE(env().listDirectory(sandbox().path("Brume"), &names));
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string content() { return sandbox().readFile("Brume/A.default.prefs"); }
  std::string path_;
};

TEST_F(AtomicFileWriterTest, ReplacesTheContentAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(writeFileAtomically(path_, kNew));
  EXPECT_EQ(content(), kNew);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"});
  ASSERT_TRUE(writeFileAtomically(sandbox().path("Brume/B.default.prefs"), ""));
  EXPECT_EQ(sandbox().readFile("Brume/B.default.prefs"), "");
}

// A failure at any step before the rename answers its error, leaves the old file whole and
// no temporary file behind.
TEST_F(AtomicFileWriterTest, FailureAtAnyStepKeepsTheOldFile) {
  struct Case {
    Op op;
    ErrorKind kind;
  };
  const Case cases[] = {{Op::kOpenWritable, ErrorKind::kAccessDenied},
                        {Op::kAppend, ErrorKind::kNoSpace},
                        {Op::kSync, ErrorKind::kIoError},
                        {Op::kClose, ErrorKind::kIoError},
                        {Op::kRename, ErrorKind::kAccessDenied}};
  for (const Case& c : cases) {
    FaultInjectionEnv fault(&testsupport::baseEnv());
    ScopedEnvOverride use(&fault);
    fault.failAlways(c.op, c.kind);
    EXPECT_EQ(writeFileAtomically(path_, kNew).kind(), c.kind) << static_cast<int>(c.op);
    EXPECT_EQ(content(), kOld) << static_cast<int>(c.op);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"})
        << static_cast<int>(c.op);
  }
  // With the faults gone the same target is written.
  ASSERT_TRUE(writeFileAtomically(path_, kNew));
  EXPECT_EQ(content(), kNew);
}

// After the rename the folder is synced, so that the new content is what the disk holds
// after a crash. A failed sync fails the call, although the new bytes are in place.
TEST_F(AtomicFileWriterTest, TheFolderIsSyncedAfterTheRename) {
  FaultInjectionEnv fault(&testsupport::baseEnv());
  ScopedEnvOverride use(&fault);
  ASSERT_TRUE(writeFileAtomically(path_, kNew));
  EXPECT_EQ(fault.callCount(Op::kSyncDirectory), 1);

  fault.clear();
  fault.failOnce(Op::kRename, ErrorKind::kAccessDenied);
  EXPECT_FALSE(writeFileAtomically(path_, kOld));
  EXPECT_EQ(fault.callCount(Op::kSyncDirectory), 0);

  fault.clear();
  fault.failAlways(Op::kSyncDirectory, ErrorKind::kIoError, sandbox().path("Brume"));
  EXPECT_EQ(writeFileAtomically(path_, kOld).kind(), ErrorKind::kIoError);
  EXPECT_EQ(fault.injectedCount(Op::kSyncDirectory), 1);
  EXPECT_EQ(content(), kOld);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"});
}

// A read-only file and a folder are refused before anything is made.
TEST_F(AtomicFileWriterTest, AReadOnlyFileOrAFolderIsNotReplaced) {
  FaultInjectionEnv fault(&testsupport::baseEnv());
  ScopedEnvOverride use(&fault);
  fault.reportReadOnly("A.default.prefs");
  EXPECT_EQ(writeFileAtomically(path_, kNew).kind(), ErrorKind::kAccessDenied);
  EXPECT_EQ(content(), kOld);
  EXPECT_EQ(writeFileAtomically(sandbox().path("Brume"), kNew).kind(), ErrorKind::kIsADirectory);
  EXPECT_EQ(fault.callCount(Op::kOpenWritable), 0);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"});
}

// The new file replaces the old one with the old one's permissions, as a write in place
// would keep them. The temporary file is made with them, so that no copy of a private
// file is ever readable by others, and no permission call is needed.
TEST_F(AtomicFileWriterTest, TheReplacedFileKeepsItsPermissions) {
  for (const uint32_t mode : {0600u, 0640u, 0644u}) {
    ASSERT_TRUE(env().setPermissions(path_, mode));
    FaultInjectionEnv fault(&testsupport::baseEnv());
    ScopedEnvOverride use(&fault);
    ASSERT_TRUE(writeFileAtomically(path_, kNew));
    EXPECT_EQ(env().pathInfo(path_).mode, mode) << std::oct << mode;
    EXPECT_EQ(fault.callCount(Op::kSetPermissions), 0) << std::oct << mode;
  }
  EXPECT_EQ(content(), kNew);
}

// Asked for the owner's rights alone, the new file has them from its making, whatever the
// old one had.
TEST_F(AtomicFileWriterTest, OwnerOnlyMakesTheNewFileTheOwnersAlone) {
  ASSERT_TRUE(env().setPermissions(path_, 0644u));
  FaultInjectionEnv fault(&testsupport::baseEnv());
  ScopedEnvOverride use(&fault);
  ASSERT_TRUE(writeFileAtomically(path_, kNew, Access::kOwnerOnly));
  EXPECT_EQ(env().pathInfo(path_).mode, 0600u) << std::oct << env().pathInfo(path_).mode;
  EXPECT_EQ(fault.callCount(Op::kSetPermissions), 0);
  EXPECT_EQ(content(), kNew);
}

// Bits the creation mask takes from a new file are given back by one call; when that call
// fails, the old file stays.
TEST_F(AtomicFileWriterTest, BitsTheCreationMaskTakesAreGivenBack) {
  constexpr uint32_t kGroupWritable = 0664;
  PathInfo groupWritable;
  groupWritable.type = PathType::kFile;
  groupWritable.mode = kGroupWritable;
  std::unique_ptr<WritableFile> probe;
  bool rightsComplete = false;
  ASSERT_TRUE(env().openReplacement(sandbox().path("probe"), path_, groupWritable, &probe,
                                    &rightsComplete));
  if (rightsComplete) GTEST_SKIP() << "no creation mask to meet";
  ASSERT_TRUE(env().setPermissions(path_, kGroupWritable));
  {
    FaultInjectionEnv fault(&testsupport::baseEnv());
    ScopedEnvOverride use(&fault);
    fault.failOnce(Op::kSetPermissions, ErrorKind::kAccessDenied);
    EXPECT_EQ(writeFileAtomically(path_, kNew).kind(), ErrorKind::kAccessDenied);
    EXPECT_EQ(content(), kOld);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"});
    ASSERT_TRUE(writeFileAtomically(path_, kNew));
    EXPECT_EQ(fault.callCount(Op::kSetPermissions), 2);
  }
  EXPECT_EQ(env().pathInfo(path_).mode, kGroupWritable);
}

// Temporary files of this target left by processes that no longer run go with the next
// write; those of a running process, of other targets, and other names stay.
TEST_F(AtomicFileWriterTest, TemporaryFilesOfEndedWritersAreRemoved) {
  const std::string ended = std::to_string(testsupport::endedProcessId());
  const std::string running = std::to_string(env().processId());
  const std::vector<std::string> kept = {
      "A.default.prefs.tmp-" + running + "-7", "B.default.prefs.tmp-" + ended + "-1",
      "A.default.prefs.tmp-" + ended + "-x", "A.default.prefs.damaged"};
  for (const std::string& name : kept) sandbox().writeFile("Brume/" + name, "kept");
  sandbox().writeFile("Brume/A.default.prefs.tmp-" + ended + "-3", "<prefs><prop");
  sandbox().writeFile("Brume/A.default.prefs.tmp-" + ended + "-4", "");
  ASSERT_TRUE(writeFileAtomically(path_, kNew));
  std::vector<std::string> expected = kept;
  expected.push_back("A.default.prefs");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderEntries(), expected);
}

TEST_F(AtomicFileWriterTest, ATemporaryNameInUseIsSkipped) {
  FaultInjectionEnv fault(&testsupport::baseEnv());
  ScopedEnvOverride use(&fault);
  fault.failOnce(Op::kOpenWritable, ErrorKind::kAlreadyExists);
  ASSERT_TRUE(writeFileAtomically(path_, kNew));
  EXPECT_EQ(fault.callCount(Op::kOpenWritable), 2);
  EXPECT_EQ(content(), kNew);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"});
}

TEST_F(AtomicFileWriterTest, ASymbolicLinkIsWrittenThrough) {
  sandbox().writeFile("Brume/real.prefs", kOld);
  sandbox().makeSymlink(sandbox().path("Brume/real.prefs"), "Brume/link.prefs");
  ASSERT_TRUE(writeFileAtomically(sandbox().path("Brume/link.prefs"), kNew));
  EXPECT_EQ(sandbox().readFile("Brume/real.prefs"), kNew);
  EXPECT_EQ(env().pathInfo(sandbox().path("Brume/link.prefs")).type, PathType::kSymlink);
}

}  // namespace
}  // namespace platform
