/*
 * Moves files and folders aside under their name plus "_bkp", copies one file over another and
 * puts backups back, working on real files in a sandbox. Failures are injected by a fault layer
 * that refuses a chosen operation once or on every attempt, and that counts the calls. The checks
 * compare results, files left on disk and log lines that begin with a numeric level, so a reworded
 * message breaks them.
 */
#include "util/backup_files.h"
#include "util/file_utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "file_test_support.h"
#include "support/recording_env.h"

namespace {

using filetest::FileTest;
using filetest::Op;
using platform::ErrorKind;
using platform::PathType;

using Lines = std::vector<std::string>;

// The system's code of a failure of |kind|, as the messages print it.
std::string code(ErrorKind kind) { return std::to_string(platform::errorCodeFor(kind)); }

// A name that is not UTF-8 has no exact wide form: deleting or moving it aside is refused,
// never reported done while the file stays.
TEST_F(FileTest, PathsThatAreNotUtf8AreRefusedNotReportedDone) {
  // The byte 0xff occurs nowhere in valid UTF-8, so the name is invalid whatever stands around it.
  const std::string name = std::string("bad\xff") + "name";
  sandbox().writeFile(name, "kept");
  const String path = sandbox().path(name);
  String backup = "untouched";
  EXPECT_FALSE(utilDeleteFileAtPath(path));
  EXPECT_FALSE(utilCreateBackupFile(path, backup));
  EXPECT_EQ(backup, "untouched");
  EXPECT_FALSE(utilRestoreBackupFile(path, sandbox().path("elsewhere")));
  EXPECT_EQ(sandbox().readFile(name), "kept");
}

// A backup and a copy never let more users in than the file they come from: the backup is
// the file itself under its new name (no call makes a file), the copy a new file made with
// the source's rights, also where a file open to others was; nothing is restricted after
// its making.
TEST_F(FileTest, BackupsAndCopiesAreNeverWiderThanTheirSource) {
  sandbox().writeFile("vault", "secret");
  chmod("vault", 0600);
  sandbox().writeFile("copy", "old");
  // The destination starts wider than its source: a copy that merely rewrote the contents in place
  // would leave 0644 and fail the mode check below.
  chmod("copy", 0644);
  testsupport::RecordingEnv recording(&platform::env());
  {
    platform::ScopedEnvOverride use(&recording);
    // The copy has to come first, since the backup renames vault and would leave nothing to copy.
    ASSERT_TRUE(utilCopySrcFileToDstFile(np("vault"), np("copy")));
    String backup;
    ASSERT_TRUE(utilCreateBackupFile(p("vault"), backup));
    EXPECT_EQ(backup, p("vault_bkp"));
  }
  std::vector<std::string> made;
  for (const testsupport::RecordedCall& c : recording.calls()) {
    EXPECT_FALSE(c.restricts) << c.call << " " << c.path;
    // setReadOnly changes a file rather than making one, so it stays out of this list, though the
    // check above still covers it.
    if (c.call != "setReadOnly") made.push_back(c.call + " " + c.path);
  }
  EXPECT_EQ(made, std::vector<std::string>{"copyFile " + p("copy")});
  EXPECT_EQ(info("copy").mode, 0600u);
  EXPECT_EQ(info("vault_bkp").mode, 0600u);
  EXPECT_EQ(sandbox().readFile("copy"), "secret");
}

// A true result does not prove that a backup exists: for a missing path the call succeeds and the
// output keeps what the caller put there.
TEST_F(FileTest, BackupOfNothingSucceedsAndLeavesTheOutput) {
  std::string backup = "untouched";
  EXPECT_TRUE(utilCreateBackupFile(p("missing"), backup));
  EXPECT_EQ(backup, "untouched");
  EXPECT_EQ(logged(), (Lines{"10 Utilities: File '" + p("missing") + "' does not exist",
                             "40 Utilities: File does not exists to create backup"}));
}

TEST_F(FileTest, BackupMovesAFileAside) {
  sandbox().writeFile("ksm.db", "data");
  std::string backup;
  EXPECT_TRUE(utilCreateBackupFile(p("ksm.db"), backup));
  EXPECT_EQ(backup, p("ksm.db_bkp"));
  EXPECT_FALSE(sandbox().exists("ksm.db"));
  EXPECT_EQ(sandbox().readFile("ksm.db_bkp"), "data");
  // The missing file in the first line is the backup's name, looked up for an older backup before
  // the move.
  EXPECT_EQ(logged(), (Lines{"10 Utilities: File '" + p("ksm.db_bkp") + "' does not exist",
                             "30 Utilities: Backup file Created"}));
}

// Final separators are dropped before the suffix is added; "Brume//" with the suffix simply
// appended would name an entry "_bkp" inside the folder being moved.
TEST_F(FileTest, BackupOfAFolderWrittenWithFinalSeparators) {
  sandbox().writeFile("Brume/a.prefs", "x");
  std::string backup;
  EXPECT_TRUE(utilCreateBackupFile(p("Brume//"), backup));
  EXPECT_EQ(backup, p("Brume_bkp"));
  EXPECT_EQ(sandbox().readFile("Brume_bkp/a.prefs"), "x");
  EXPECT_FALSE(sandbox().exists("Brume"));
}

TEST_F(FileTest, BackupReplacesAnOlderBackup) {
  sandbox().writeFile("ksm.db", "new");
  sandbox().writeFile("ksm.db_bkp", "old");
  // The older backup is reported read-only and its first removal is refused, so the call can
  // succeed only by trying the removal again.
  fault_.reportReadOnly("ksm.db_bkp");
  fault_.failOnce(Op::kRemoveFile, ErrorKind::kAccessDenied, "ksm.db_bkp");
  std::string backup;
  EXPECT_TRUE(utilCreateBackupFile(p("ksm.db"), backup));
  EXPECT_EQ(sandbox().readFile("ksm.db_bkp"), "new");
}

TEST_F(FileTest, BackupFailures) {
  struct Case {
    const char* name;
    Op op;
    ErrorKind kind;
    const char* pathSubstring;
    // True refuses every attempt and false just the first, which tells an error that is retried
    // from one that is final.
    bool always;
    bool backedUp;
    std::string lastLine;
  };
  // The same single refusal of a rename ends differently by kind: kAccessDenied is retried and the
  // backup succeeds, while kIoError fails at once. Refused each time, kAccessDenied fails too.
  const Case cases[] = {
      {"old_backup_stays", Op::kRemoveFile, ErrorKind::kIoError, "_bkp", true, false,
       "50 Utilities: Failed to remove the backup file already present:" +
           code(ErrorKind::kIoError)},
      {"move_refused_once", Op::kRename, ErrorKind::kAccessDenied, "", false, true,
       "30 Utilities: Backup file Created"},
      {"move_refused_always", Op::kRename, ErrorKind::kAccessDenied, "", true, false,
       "50 Utilities: Failed to create Backup file :" + code(ErrorKind::kAccessDenied)},
      {"move_fails_otherwise", Op::kRename, ErrorKind::kIoError, "", false, false,
       "50 Utilities: Failed to create Backup file :" + code(ErrorKind::kIoError)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fault_.clear();
    log_.clear();
    sandbox().writeFile("item", "data");
    // An older backup is present in each row, so the removal step always has work and the first
    // row has something to fail on.
    sandbox().writeFile("item_bkp", "older");
    if (c.always) {
      fault_.failAlways(c.op, c.kind, c.pathSubstring);
    } else {
      fault_.failOnce(c.op, c.kind, c.pathSubstring);
    }
    std::string backup;
    EXPECT_EQ(utilCreateBackupFile(p("item"), backup), c.backedUp);
    ASSERT_FALSE(logged().empty());
    EXPECT_EQ(logged().back(), c.lastLine);
    // A backup that cannot be made leaves the item at its own path.
    EXPECT_EQ(sandbox().exists("item"), !c.backedUp);
    fault_.clear();
    // After a successful row the item has already moved away, so the result of this removal is
    // ignored.
    platform::defaultEnv().removeFile(p("item"));
  }
}

TEST_F(FileTest, MoveRefusedTakesTheRightsAndRetries) {
  sandbox().writeFile("item", "data");
  fault_.failOnce(Op::kRename, ErrorKind::kAccessDenied);
  std::string backup;
  EXPECT_TRUE(utilCreateBackupFile(p("item"), backup));
  EXPECT_EQ(logged(), (Lines{"10 Utilities: File '" + p("item_bkp") + "' does not exist",
                             "30 Utilities: ACQUIRED_PERMISSION: for folder/file " + p("item"),
                             "30 Utilities: Backup file Created"}));
  // One refused rename and one retry, with the rights taken in between.
  EXPECT_EQ(fault_.callCount(Op::kRename), 2);
}

TEST_F(FileTest, RestorePutsTheBackupBack) {
  sandbox().writeFile("ksm.db_bkp", "saved");
  EXPECT_TRUE(utilRestoreBackupFile(p("ksm.db_bkp"), p("ksm.db")));
  EXPECT_EQ(sandbox().readFile("ksm.db"), "saved");
  EXPECT_FALSE(sandbox().exists("ksm.db_bkp"));
  EXPECT_EQ(logged(),
            (Lines{"30 Utilities: Backup File " + p("ksm.db_bkp") + " Source File :" + p("ksm.db"),
                   "30 Utilities: Backup Folder is restored to original File"}));
}

TEST_F(FileTest, RestoreReplacesRemainsAtAFullHomePath) {
  sandbox().writeFile("ksm.db_bkp", "saved");
  sandbox().writeFile("ksm.db", "half-migrated");
  EXPECT_TRUE(utilRestoreBackupFile(p("ksm.db_bkp"), p("ksm.db")));
  EXPECT_EQ(sandbox().readFile("ksm.db"), "saved");
}

// For a bare name the remains are removed before the move, and a failed removal stops the restore.
TEST_F(FileTest, RestoreToABareNameClearsItFirst) {
  sandbox().writeFile("ksm.db_bkp", "saved");
  sandbox().writeFile("ksm.db", "remains");
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
  // A bare name is resolved against the working folder, which belongs to the whole process.
  // Nothing may return early before it is set back, so the outcomes are kept in variables and
  // checked afterwards.
  ASSERT_EQ(::chdir(sandbox().root().c_str()), 0);
  fault_.failOnce(Op::kRemoveFile, ErrorKind::kIoError, "ksm.db");
  const bool refused = utilRestoreBackupFile("ksm.db_bkp", "ksm.db");
  // Copied now, because the second restore adds its own lines to the log.
  const Lines refusedLog = logged();
  const bool restored = utilRestoreBackupFile("ksm.db_bkp", "ksm.db");
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refusedLog.back(), "50 Utilities: Failed to remove remains of the installation");
  EXPECT_TRUE(restored);
  EXPECT_EQ(fault_.callCount(Op::kRemoveFile), 2);
  EXPECT_EQ(sandbox().readFile("ksm.db"), "saved");
}

// Unlike a backup of a missing path, a restore without its backup is an error.
TEST_F(FileTest, RestoreFailureIsFatal) {
  EXPECT_FALSE(utilRestoreBackupFile(p("missing_bkp"), p("home")));
  EXPECT_EQ(logged().back(), "60 Utilities: Failed to Restore the Backup File");
  sandbox().writeFile("x_bkp", "saved");
  // A file cannot be renamed over a folder, so this restore fails; the backup must stay at its own
  // path, being the one copy of the saved data.
  sandbox().writeFile("folder/inside", "x");
  EXPECT_FALSE(utilRestoreBackupFile(p("x_bkp"), p("folder")));
  EXPECT_EQ(sandbox().readFile("x_bkp"), "saved");
}

}  // namespace
