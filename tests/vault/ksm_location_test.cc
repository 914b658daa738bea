/*
 * Decides, against real files in a sandbox, whether the vault's ksm.db is opened at its local path
 * or at the roaming one, and checks what the move between them leaves on disk. A test builds a
 * state (file, link, backup, leftover names), calls ksm_computeLocation, often through computed(),
 * then compares the returned path, the folder contents and the log lines. The fixture's fault()
 * environment makes a chosen step fail or runs a hook just before it, so the undo and the step
 * order can be observed. A refusal to make links is remembered for the whole process, so a test
 * that retries after one has to call ksm_forgetRefusedLinksForTesting first. The last group
 * compares ksm_locationWithoutMigration, which must change nothing, with the open that follows it.
 */
#include "vault/ksm_location.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "brumeutils/utf.h"
#include "location_test_support.h"
#include "platform/env_wrapper.h"
#include "support/table_rows.h"
#include "vault/db/ksd_key_store.h"

namespace {

using locationtest::LocationTest;
using platform::ErrorKind;
using platform::PathType;

using Names = std::vector<std::string>;

// Matched as literal text, number prefix included, so a change of wording in the move has to be
// repeated here. The "not migrated" line is expected in addition to the line of the step that
// failed, not in place of it.
const char kMigratedLine[] = "30 KSM: Successfully created migrated ksm.db to new location";
const char kNotMigratedLine[] = "50 KSM: Failed in updating location of KSMDb to roaming";

// The start value "(unset)" makes an answer that was never filled in show up in the caller's path
// comparison. Tests that expect the call to return false use ksm_computeLocation directly, because
// this helper records a failure for them.
String computed(bool userIdentityEnabled) {
  String location = "(unset)";
  EXPECT_TRUE(ksm_computeLocation(userIdentityEnabled, &location));
  return location;
}

// A file that cannot be read gives "(nothing)" and no test failure, so a caller can use that same
// text as the expected value for a missing file.
std::string bytesAt(const std::string& absolutePath) {
  std::string bytes;
  if (!platform::defaultEnv().readFile(absolutePath, &bytes)) return "(nothing)";
  return bytes;
}

// ---- the switch ----

TEST_F(LocationTest, SwitchIsOnExactlyForTheTextOne) {
  EXPECT_FALSE(ksm_readUserIdentitySwitch());  // no key at all
  const struct {
    const char* text;
    bool on;
  } cases[] = {{"1", true},   {"0", false},  {"", false},  {"true", false},
               {" 1", false}, {"1 ", false}, {"11", false}};
  // The comparison is with the whole text: " 1" and "1 " show that blanks are not trimmed, "11"
  // that a matching first character is not enough, and "true" that no other spelling counts.
  for (const auto& c : cases) {
    sandbox().setRegistryValue("HKEY_LOCAL_MACHINE",
                               "SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity", "Enabled",
                               c.text);
    EXPECT_EQ(ksm_readUserIdentitySwitch(), c.on) << "'" << c.text << "'";
  }
}

// ---- the main roads ----

TEST_F(LocationTest, SwitchOffKeepsTheLocalPathAndMakesNoRoamingFolder) {
  const std::string bytes = makeVault(local(), "secret");
  switchOn();  // the registry is read by the caller: the flag given is what counts
  EXPECT_EQ(computed(false), path(local()));
  EXPECT_EQ(sandbox().readFile(local()), bytes);
  EXPECT_EQ(info(local()).type, PathType::kFile);
  // With the flag off the roaming side is not even prepared: no folder, no copy.
  EXPECT_FALSE(sandbox().exists("config/Varnell"));
  EXPECT_EQ(fault().callCount(Op::kCopyFile), 0);
}

TEST_F(LocationTest, MovesALocalFileToRoamingAndLinksIt) {
  makeVault(local(), "secret");
  switchOn();
  // The flag comes from the registry reader here, so this also covers the way from the stored
  // switch to the move, which computed(true) skips.
  EXPECT_EQ(computed(ksm_readUserIdentitySwitch()), path(roaming()));
  EXPECT_EQ(rows(roaming()), Names{"secret"});
  EXPECT_EQ(info(local()).type, PathType::kSymlink);
  EXPECT_EQ(linkTarget(local()), path(roaming()));
  // No backup, no temporary name left; only the lock file beside the link.
  EXPECT_EQ(namesIn("data/Varnell/Brume"), (Names{"ksm.db", "ksm.db.lock"}));
  EXPECT_EQ(namesIn("config/Varnell/Brume"), Names{"ksm.db"});
  EXPECT_TRUE(log().contains(kMigratedLine));
  EXPECT_FALSE(log().contains(kNotMigratedLine));
}

TEST_F(LocationTest, WhatTheMoveMakesIsForTheUserAlone) {
  makeVault(local(), "secret");
  // The source is readable by others on purpose: a copy that took over its mode would be 0644, and
  // the 0600 expected below would fail.
  ASSERT_TRUE(platform::defaultEnv().setPermissions(path(local()), 0644));
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(mode(roaming()), 0600u);
  EXPECT_EQ(mode("config/Varnell"), 0700u);
  EXPECT_EQ(mode("config/Varnell/Brume"), 0700u);
  EXPECT_EQ(mode(local("ksm.db.lock")), 0600u);
}

TEST_F(LocationTest, ANewInstallationLinksToARoamingFileYetToBeMade) {
  // No ksm.db exists anywhere, so the link is made dangling. The roaming path is returned all the
  // same, and the local name already leads there once the file is created.
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(linkTarget(local()), path(roaming()));
  EXPECT_FALSE(sandbox().exists(roaming()));  // the session creates it through the path
  // The local folder the link needs is made for the user alone.
  EXPECT_EQ(mode("data/Varnell"), 0700u);
  EXPECT_EQ(mode("data/Varnell/Brume"), 0700u);
}

TEST_F(LocationTest, AnExistingLinkMovesNothing) {
  const std::string bytes = makeVault(roaming(), "roaming values");
  sandbox().makeDirectories("data/Varnell/Brume");
  sandbox().makeSymlink(path(roaming()), local());
  fault().clear();
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(sandbox().readFile(roaming()), bytes);
  // The link already points at the roaming file, so none of the steps that would copy, rename,
  // link or delete may run again.
  for (Op op : {Op::kCopyFile, Op::kRename, Op::kCreateSymlink, Op::kRemoveFile}) {
    EXPECT_EQ(fault().callCount(op), 0) << static_cast<int>(op);
  }
}

TEST_F(LocationTest, ARoamingFileAlreadyThereTakesInTheLocalRecords) {
  makeVault(roaming(), "roaming values");
  makeVault(local(), "local values");
  // The same key goes into both files: four records in, three names out. A merge that appended
  // blindly would list "both" twice or stop at the duplicate.
  locationtest::addRow(path(roaming()), "both");
  locationtest::addRow(path(local()), "both");
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(rows(roaming()), (Names{"roaming values", "local values", "both"}));
  EXPECT_EQ(linkTarget(local()), path(roaming()));
  EXPECT_EQ(namesIn("data/Varnell/Brume"), (Names{"ksm.db", "ksm.db.lock"}));
  EXPECT_EQ(namesIn("config/Varnell/Brume"), Names{"ksm.db"});
  EXPECT_TRUE(log().contains("30 KSM: Merged the records of " + path(local()) +
                             " into the ksm.db already at " + path(roaming())));
}

TEST_F(LocationTest, TheLinkedLocalPathGivesItsTarget) {
  // Set up by an earlier move; then the switch went off. The session opens the real file.
  makeVault(roaming(), "roaming values");
  sandbox().makeDirectories("data/Varnell/Brume");
  // The target is relative to the link's own folder: three steps up from data/Varnell/Brume reach
  // the sandbox root, then config/Varnell/Brume/ksm.db leads down again. The answer must still
  // equal the absolute roaming path.
  sandbox().makeSymlink("../../../config/Varnell/Brume/ksm.db", local());
  EXPECT_EQ(computed(false), path(roaming()));
  // The roaming folder computed from the environment is now a different one, yet the answer stays
  // the same: with the switch off it comes from the link's target, not from XDG_CONFIG_HOME.
  sandbox().setEnv("XDG_CONFIG_HOME", path("elsewhere"));
  EXPECT_EQ(computed(false), path(roaming()));
}

// ---- failures leave the file whole at its place ----

struct FaultCase {
  const char* name;
  platform::FaultInjectionEnv::Op op;
  // Narrows the fault to one step where several use the same operation: the renames of
  // ".migrating", "ksm.db_bkp" and "ksm.db.link" are three separate steps of the move.
  const char* pathSubstring;
  ErrorKind kind;
  std::string line;  // the step's own line
};
// GoogleTest finds this overload through the parameter's namespace, so it has to stay in the same
// one as FaultCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const FaultCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

class MigrationFaultTest : public LocationTest, public ::testing::WithParamInterface<FaultCase> {};

// Whichever step fails, the outcome must be the same: the local path returned, the original bytes
// under it, no backup or temporary name in either folder. The second half then lifts the fault and
// runs the move again, which shows that the undo left nothing that blocks a retry.
TEST_P(MigrationFaultTest, LeavesTheLocalFileWholeAndNoRoamingCopy) {
  const FaultCase& c = GetParam();
  const std::string bytes = makeVault(local(), "secret");
  fault().failAlways(c.op, c.kind, c.pathSubstring);
  EXPECT_EQ(computed(true), path(local()));
  EXPECT_EQ(info(local()).type, PathType::kFile);
  // Bytes are compared, not rows, so an undo that rebuilt an equivalent database instead of
  // leaving or restoring the original file would be noticed.
  EXPECT_EQ(sandbox().readFile(local()), bytes);
  EXPECT_EQ(namesIn("data/Varnell/Brume"), (Names{"ksm.db", "ksm.db.lock"}));
  EXPECT_EQ(namesIn("config/Varnell/Brume"), Names{});
  EXPECT_TRUE(log().contains(c.line)) << testing::PrintToString(log().lines());
  EXPECT_TRUE(log().contains(kNotMigratedLine));
  // Nothing is in the way of the next attempt (of a new process: one that found links
  // refused keeps the file local until it ends).
  fault().clear();
  ksm_forgetRefusedLinksForTesting();
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(rows(roaming()), Names{"secret"});
}

// The format must hold exactly one %d, since one int is passed. Text beyond 255 characters would
// be cut by snprintf, and the expected line would then no longer match the whole message.
std::string errorLine(const char* format, int code) {
  char text[256];
  std::snprintf(text, sizeof(text), format, code);
  return std::string("50 KSM: ") + text;
}

// The rows follow the order of the move: make the roaming folder, write the copy as ".migrating",
// rename it into place, make the link under a temporary name, rename ksm.db to its backup name,
// rename the link into place. The later the fault, the more has to be undone: in LinkNotPutInPlace
// the local file is already moved aside and must be renamed back. The lambda's names become part
// of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Steps, MigrationFaultTest,
    ::testing::Values(
        FaultCase{"RoamingFolderRefused", platform::FaultInjectionEnv::Op::kCreateDirectory,
                  "config/Varnell", ErrorKind::kAccessDenied,
                  "50 KSM: Error occured while creating base directory for roaming profile"},
        FaultCase{"CopyRefused", platform::FaultInjectionEnv::Op::kOpenWritable, ".migrating",
                  ErrorKind::kAccessDenied,
                  "50 KSM: Error occured while moving file to Roaming location"},
        FaultCase{"CopyWithoutRoom", platform::FaultInjectionEnv::Op::kOpenWritable, ".migrating",
                  ErrorKind::kNoSpace,
                  "50 KSM: Error occured while moving file to Roaming location"},
        FaultCase{"CopyNotPutInPlace", platform::FaultInjectionEnv::Op::kRename, ".migrating",
                  ErrorKind::kIoError,
                  "50 KSM: Error occured while moving file to Roaming location"},
        FaultCase{"LinkRefused", platform::FaultInjectionEnv::Op::kCreateSymlink, "",
                  ErrorKind::kAccessDenied,
                  errorLine("Failed in creating Symbolic Link with error %d, reverting all changes",
                            EACCES)},
        FaultCase{"BackupRefused", platform::FaultInjectionEnv::Op::kRename, "ksm.db_bkp",
                  ErrorKind::kAccessDenied,
                  "50 KSM: Failed to generate backup file, deleting copied file at new location"},
        FaultCase{"LinkNotPutInPlace", platform::FaultInjectionEnv::Op::kRename, "ksm.db.link",
                  ErrorKind::kIoError,
                  errorLine("Failed in creating Symbolic Link with error %d, reverting all changes",
                            EIO)}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(LocationTest, ANewInstallationWithoutLinksStaysLocal) {
  // There is no file to move, so only the link can fail. The local path is returned although
  // nothing exists there yet.
  fault().failAlways(Op::kCreateSymlink, ErrorKind::kAccessDenied);
  EXPECT_EQ(computed(true), path(local()));
  EXPECT_FALSE(sandbox().exists(local()));
  EXPECT_TRUE(log().contains(errorLine(
      "Failed in creating Symbolic Link with error %d, returning original path", EACCES)));
  EXPECT_TRUE(log().contains(kNotMigratedLine));
}

TEST_F(LocationTest, ACopyThatCannotBePutBackIsKept) {
  const std::string bytes = makeVault(local(), "secret");
  // The first rename that touches "ksm.db_bkp" moves the local file aside and must succeed; the
  // second one is the way back. The fault on "ksm.db.link" in the next statement is what forces
  // that way back.
  fault().failNth(Op::kRename, 2, ErrorKind::kAccessDenied, "ksm.db_bkp");  // the restore
  fault().failAlways(Op::kRename, ErrorKind::kIoError, "ksm.db.link");
  EXPECT_EQ(computed(true), path(local()));
  EXPECT_TRUE(log().contains("60 Utilities: Failed to Restore the Backup File"));
  // The values are in the backup and in the roaming copy, nowhere lost.
  EXPECT_EQ(sandbox().readFile(local("ksm.db_bkp")), bytes);
  EXPECT_EQ(rows(roaming()), Names{"secret"});
  // With the restore refused, the local name is left empty. This is the state the next open has to
  // recognise by the backup standing alone.
  EXPECT_FALSE(sandbox().exists(local()));
  // The next open puts the backup back and finishes the move (into the copy left there).
  fault().clear();
  // Two recoveries run in one call: the backup becomes ksm.db again, then its records go into the
  // roaming copy already there. "secret" is in both, so it must come out once.
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(rows(roaming()), Names{"secret"});
  EXPECT_EQ(linkTarget(local()), path(roaming()));
  EXPECT_EQ(namesIn("data/Varnell/Brume"), (Names{"ksm.db", "ksm.db.lock"}));
}

TEST_F(LocationTest, AFileThatIsNoDatabaseIsNotCopied) {
  sandbox().writeFile(local(), "not a database, but maybe someone's values");
  // SQLite refuses the content when the move asks for its write lock, which happens before the
  // copy. The call still succeeds, with the local path as its answer.
  EXPECT_EQ(computed(true), path(local()));
  EXPECT_EQ(sandbox().readFile(local()), "not a database, but maybe someone's values");
  EXPECT_TRUE(log().contains("50 KSM: Unable to hold the write lock on " + path(local()) +
                             " for moving it: file is not a database"));
  EXPECT_EQ(namesIn("config/Varnell/Brume"), Names{});
}

TEST_F(LocationTest, AWriteCutShortIsNotCopiedHalfDone) {
  makeVault(local(), "secret");
  // A writer dies in the middle of a large transaction: the file holds some of its pages
  // and the hot journal the old ones.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child must end here and not return from the test body, or it would run the remaining tests
  // and the fixture's cleanup a second time beside the parent.
  if (child == 0) {
    locationtest::writeAndDie(path(local()));
    _exit(1);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Guards the premise: without a journal on disk the write was not cut short, and the checks
  // below would pass without testing the rollback.
  ASSERT_TRUE(sandbox().exists(local("ksm.db-journal")));

  // The move, a writer itself, rolls the journal back before it copies: only what was
  // committed reaches the roaming file, and no journal is left anywhere.
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(rows(roaming()), Names{"secret"});
  EXPECT_EQ(namesIn("data/Varnell/Brume"), (Names{"ksm.db", "ksm.db.lock"}));
  EXPECT_EQ(namesIn("config/Varnell/Brume"), Names{"ksm.db"});
}

// ---- the copy is whole ----

// A writer connected to the local file before the move tries to commit at every step of
// it: from the copy until the link stands it is kept out.
TEST_F(LocationTest, AWriterIsKeptOutUntilTheLinkStands) {
  makeVault(local(), "secret");
  sqlite3* writer = nullptr;
  // No busy timeout is set on this connection, so a locked file gives SQLITE_BUSY at once. That
  // matters because the hooks run in the middle of the move: a writer that waited would be waiting
  // for the very move it is holding up.
  ASSERT_EQ(sqlite3_open_v2(path(local()).c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  std::vector<std::string> results;
  int attempt = 0;
  // The counter gives each attempt its own key, so a write that got through would be reported as a
  // success and not be hidden by a duplicate-key error. It would also appear among the roaming
  // rows checked at the end.
  auto tryToWrite = [&](const std::string& step) {
    const std::string row = locationtest::insertRow("meanwhile " + std::to_string(attempt++));
    results.push_back(step + ": " +
                      sqlite3_errstr(sqlite3_exec(writer, row.c_str(), nullptr, nullptr, nullptr)));
  };
  fault().runBefore(Op::kOpenWritable, ".migrating", [&] { tryToWrite("copy"); });
  fault().runBefore(Op::kCreateSymlink, "ksm.db.link", [&] { tryToWrite("link"); });
  fault().runBefore(Op::kRename, "ksm.db_bkp", [&] { tryToWrite("aside"); });
  fault().runBefore(Op::kRename, "ksm.db.link", [&] { tryToWrite("in place"); });
  EXPECT_EQ(computed(true), path(roaming()));
  sqlite3_close(writer);
  const char* busy = sqlite3_errstr(SQLITE_BUSY);
  // The list is compared in order, so it also fixes the sequence of steps: copy, link under its
  // temporary name, local file aside, link in place.
  EXPECT_EQ(results, (Names{std::string("copy: ") + busy, std::string("link: ") + busy,
                            std::string("aside: ") + busy, std::string("in place: ") + busy}));
  EXPECT_EQ(rows(roaming()), Names{"secret"});
}

// ---- what an interrupted move leaves behind ----

TEST_F(LocationTest, ABackupWithoutItsFileIsRestoredFirst) {
  // Switched off, the restored file simply stays local; switched on, the same call restores it and
  // then moves it on.
  for (bool switchedOn : {false, true}) {
    SCOPED_TRACE(switchedOn);
    Names expected{"ksm.db", "ksm.db.lock"};
    const std::string bytes = makeVault(local("ksm.db_bkp"), "the only values");
    // The first pass leaves a restored ksm.db behind. Kept, it would turn the second pass into a
    // backup beside a file, which is a different case with a different answer.
    if (sandbox().exists(local())) platform::defaultEnv().removeFile(path(local()));
    EXPECT_EQ(computed(switchedOn), path(switchedOn ? roaming() : local()));
    EXPECT_EQ(rows(switchedOn ? roaming() : local()), Names{"the only values"});
    if (!switchedOn) {
      EXPECT_EQ(sandbox().readFile(local()), bytes);
    }
    EXPECT_EQ(namesIn("data/Varnell/Brume"), expected);
    EXPECT_EQ(info(local()).type, switchedOn ? PathType::kSymlink : PathType::kFile);
    EXPECT_TRUE(log().contains("40 KSM: ksm.db is missing beside its backup " +
                               path(local("ksm.db_bkp")) + ", restoring it"));
  }
}

TEST_F(LocationTest, AnOlderBackupIsNeverDeleted) {
  // Beside a link: the move is done, the backup stays.
  makeVault(roaming(), "roaming values");
  sandbox().makeSymlink(path(roaming()), local());
  sandbox().writeFile(local("ksm.db_bkp"), "older values");
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(sandbox().readFile(local("ksm.db_bkp")), "older values");
  // Beside a file: neither is moved.
  platform::defaultEnv().removeFile(path(local()));
  platform::defaultEnv().removeFile(path(roaming()));
  // A move would have to rename ksm.db to "ksm.db_bkp", and a rename onto an existing name
  // replaces it. Since that would destroy the older values, the file is expected to stay where it
  // is, with no roaming copy made.
  const std::string bytes = makeVault(local(), "newer values");
  EXPECT_EQ(computed(true), path(local()));
  EXPECT_EQ(sandbox().readFile(local()), bytes);
  EXPECT_EQ(sandbox().readFile(local("ksm.db_bkp")), "older values");
  EXPECT_FALSE(sandbox().exists(roaming()));
  EXPECT_TRUE(log().contains("50 KSM: An older backup " + path(local("ksm.db_bkp")) +
                             " is kept; ksm.db stays at its local path"));
}

TEST_F(LocationTest, TemporaryNamesLeftBehindDoNotStopTheMove) {
  makeVault(local(), "secret");
  // Both temporary names are occupied: a symlink cannot be created over an existing name, even one
  // whose target is missing, and the half copy must not end up as the vault.
  sandbox().makeSymlink(path("nowhere"), local("ksm.db.link"));
  sandbox().writeFile(roaming("ksm.db.migrating"), "half a copy");
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(rows(roaming()), Names{"secret"});
  EXPECT_EQ(namesIn("data/Varnell/Brume"), (Names{"ksm.db", "ksm.db.lock"}));
  EXPECT_EQ(namesIn("config/Varnell/Brume"), Names{"ksm.db"});
}

// ---- one place, one lock ----

TEST_F(LocationTest, RoamingAndLocalInOnePlaceMoveNothing) {
  // In the first case both base folders are the same path; in the second the paths differ as text
  // and only a folder link makes them one. Comparing strings would therefore miss the second.
  const std::vector<std::pair<const char*, std::function<void()>>> places = {
      {"same variables", [&] { sandbox().setEnv("XDG_CONFIG_HOME", sandbox().dataHome()); }},
      {"linked folder", [&] { sandbox().makeSymlink(path("data/Varnell"), "config/Varnell"); }},
  };
  for (const auto& [name, makeOnePlace] : places) {
    for (bool withFile : {true, false}) {
      SCOPED_TRACE(std::string(name) + (withFile ? ", with a file" : ", without a file"));
      sandbox().makeDirectories("data/Varnell/Brume");
      // "(nothing)" is what bytesAt returns for a missing file, so one comparison further down
      // serves both the case with a file and the one without.
      const std::string bytes = withFile ? makeVault(local(), "secret") : "(nothing)";
      makeOnePlace();
      fault().clear();
      const NativeString localPath = brume::utf8ToUtf16(path(local()));
      NativeString newPath = u"(unset)";
      {
        // ksm_migrateToRoaming is called directly here, so the test holds vaultKeyLock itself. The
        // inner block releases it again before computed() runs.
        std::lock_guard<std::recursive_mutex> hold(vaultKeyLock());
        EXPECT_EQ(ksm_migrateToRoaming(localPath, newPath), KsmMigration::kDone);
      }
      EXPECT_EQ(newPath, localPath);
      EXPECT_EQ(computed(true), path(local()));
      // Never a link onto itself, never a backup of the only file.
      EXPECT_EQ(bytesAt(path(local())), bytes);
      EXPECT_EQ(info(local()).type, withFile ? PathType::kFile : PathType::kMissing);
      EXPECT_EQ(fault().callCount(Op::kCopyFile), 0);
      EXPECT_EQ(fault().callCount(Op::kCreateSymlink), 0);
      EXPECT_EQ(fault().callCount(Op::kRename), 0);
      EXPECT_FALSE(log().contains(kNotMigratedLine));
      // Back to two places for the next case.
      sandbox().setEnv("XDG_CONFIG_HOME", sandbox().configHome());
      // Takes away the folder link of the second case. In the first case nothing has this name,
      // and the result of the call is ignored.
      platform::defaultEnv().removeFile(path("config/Varnell"));
      platform::defaultEnv().removeFile(path(local()));
    }
  }
}

TEST_F(LocationTest, ALockHeldElsewhereKeepsEverythingWhereItIs) {
  const std::string bytes = makeVault(local("ksm.db_bkp"), "the only values");
  // The fault stays in force for the whole test, including the last part, where a local file
  // exists and the open goes on without the lock.
  fault().failAlways(Op::kLockFile, ErrorKind::kTimedOut);
  for (bool switchedOn : {false, true}) {
    // Another process may be half way through its move: its backup is not ours to touch,
    // and an empty vault in its place would hide its values. No vault at all, then.
    String location = "(unset)";
    EXPECT_FALSE(ksm_computeLocation(switchedOn, &location)) << switchedOn;
    EXPECT_EQ(location, "(unset)");
    EXPECT_FALSE(sandbox().exists(local()));
    EXPECT_EQ(sandbox().readFile(local("ksm.db_bkp")), bytes);
  }
  EXPECT_TRUE(log().contains("50 KSM: Unable to lock " + path(local("ksm.db.lock")) +
                             " for the ksm.db location, error " + std::to_string(ETIMEDOUT)));
  EXPECT_TRUE(log().contains("50 KSM: ksm.db is missing beside its backup " +
                             path(local("ksm.db_bkp")) +
                             " and the location lock is held elsewhere: no vault is opened"));
  EXPECT_FALSE(sandbox().exists("config/Varnell"));
  // A local file is used where it is, lock or not.
  platform::defaultEnv().rename(path(local("ksm.db_bkp")), path(local()));
  // The lock is still refused, but now ksm.db itself is present, so no values can be hidden by
  // opening it. The call succeeds with the local path and logs that no move took place.
  EXPECT_EQ(computed(true), path(local()));
  EXPECT_TRUE(log().contains(kNotMigratedLine));
}

TEST_F(LocationTest, TheLockIsHeldOnlyWhileTheLocationIsDecided) {
  makeVault(local(), "secret");
  EXPECT_EQ(computed(true), path(roaming()));
  // A single lock call covers the complete move, from the first look at the names to the link in
  // place.
  EXPECT_EQ(fault().callCount(Op::kLockFile), 1);
  std::unique_ptr<platform::FileLock> lock;
  EXPECT_TRUE(platform::defaultEnv().lockFile(path(local("ksm.db.lock")), 0, &lock));
}

TEST_F(LocationTest, ThreadsOpeningAtOnceMoveTheFileOnce) {
  makeVault(local(), "secret");
  std::atomic<int> copies{0};
  // Whichever thread gets to move the file runs this hook, hence the atomic counter. The threads
  // that come later must find the link and not start a second copy.
  fault().runBefore(Op::kOpenWritable, ".migrating", [&] { ++copies; });
  std::vector<std::thread> threads;
  std::mutex mu;
  std::vector<String> locations;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      String location;
      const bool ok = ksm_computeLocation(true, &location);
      // Taken after ksm_computeLocation has returned, so it guards just the vector and does not
      // line the calls up one after another.
      std::lock_guard<std::mutex> hold(mu);
      locations.push_back(ok ? location : "(failed)");
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(locations, std::vector<String>(4, path(roaming())));
  EXPECT_EQ(rows(roaming()), Names{"secret"});
  EXPECT_EQ(copies, 1);
  EXPECT_FALSE(log().contains(kNotMigratedLine));
}

// ---- looking without moving ----

struct LookCase {
  const char* name;
  bool switchedOn;
  bool localFile;
  // Shares its name with localFile, so a row sets at most one of the two. The link points at the
  // roaming path and would dangle without roamingFile.
  bool localLink;
  bool backup;
  bool roamingFile;
  bool onePlace;
  const char* expected;  // sandbox-relative
};
void PrintTo(const LookCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

class LocationWithoutMigrationTest : public LocationTest,
                                     public ::testing::WithParamInterface<LookCase> {};

// The look must predict the open without preparing it: the sandbox snapshot is the same before and
// after, and none of the listed operations is called. Then the real open runs on the same state,
// and its rows are compared with those at the predicted path.
TEST_P(LocationWithoutMigrationTest, ChangesNothingAndFindsTheValuesTheOpenWillUse) {
  const LookCase& c = GetParam();
  sandbox().makeDirectories("data/Varnell/Brume");
  if (c.onePlace) sandbox().setEnv("XDG_CONFIG_HOME", sandbox().dataHome());
  if (c.roamingFile) makeVault(roaming(), "roaming values");
  if (c.localFile) makeVault(local(), "local values");
  if (c.localLink) sandbox().makeSymlink(path(roaming()), local());
  if (c.backup) makeVault(local("ksm.db_bkp"), "backed-up values");
  const std::vector<std::string> before = snapshot();
  fault().clear();

  String location;
  ASSERT_TRUE(ksm_locationWithoutMigration(c.switchedOn, &location));
  EXPECT_EQ(location, path(c.expected));
  EXPECT_EQ(snapshot(), before);
  for (Op op : {Op::kCreateDirectory, Op::kLockFile, Op::kRename, Op::kCopyFile, Op::kCreateSymlink,
                Op::kRemoveFile, Op::kOpenWritable}) {
    EXPECT_EQ(fault().callCount(op), 0) << static_cast<int>(op);
  }
  // The open that follows finds the same values there (and, where a roaming file takes in
  // the local records, those too).
  const std::vector<std::string> seen = locationtest::rowsAt(location);
  // The rows at the predicted path have to be read before this call, which may move the file away:
  // in OnBackupOnly the prediction is ksm.db_bkp, a name that is gone once the open has restored
  // it.
  const std::vector<std::string> opened = locationtest::rowsAt(computed(c.switchedOn));
  EXPECT_THAT(opened, ::testing::IsSupersetOf(seen));
  // Equality holds only where nothing is merged. In OnRoamingThere the look sees "roaming values",
  // while the open also brings in "local values", so there the superset check is as far as it
  // goes.
  if (!c.roamingFile) {
    EXPECT_EQ(opened, seen);
  }
}

// With the switch on, an existing roaming file wins over a local file or a lone backup, as the
// open will merge into it. Without one, the answer is the place that holds the values now: the
// local file, even beside an older backup, or else the backup. OnNothing names a file that does
// not exist yet, so both row lists are empty there.
INSTANTIATE_TEST_SUITE_P(
    States, LocationWithoutMigrationTest,
    ::testing::Values(
        // name, switch, local file, local link, backup, roaming file, one place, expected
        LookCase{"OffLocal", false, true, false, false, false, false, "data/Varnell/Brume/ksm.db"},
        LookCase{"OffLink", false, false, true, false, true, false, "config/Varnell/Brume/ksm.db"},
        LookCase{"OffBackupOnly", false, false, false, true, false, false,
                 "data/Varnell/Brume/ksm.db_bkp"},
        LookCase{"OnLocal", true, true, false, false, false, false, "data/Varnell/Brume/ksm.db"},
        LookCase{"OnNothing", true, false, false, false, false, false,
                 "config/Varnell/Brume/ksm.db"},
        LookCase{"OnLink", true, false, true, false, true, false, "config/Varnell/Brume/ksm.db"},
        LookCase{"OnRoamingThere", true, true, false, false, true, false,
                 "config/Varnell/Brume/ksm.db"},
        LookCase{"OnBackupOnly", true, false, false, true, false, false,
                 "data/Varnell/Brume/ksm.db_bkp"},
        LookCase{"OnBackupAndRoaming", true, false, false, true, true, false,
                 "config/Varnell/Brume/ksm.db"},
        LookCase{"OnLocalBesideOlderBackup", true, true, false, true, false, false,
                 "data/Varnell/Brume/ksm.db"},
        LookCase{"OnOnePlace", true, true, false, false, false, true, "data/Varnell/Brume/ksm.db"}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

}  // namespace
