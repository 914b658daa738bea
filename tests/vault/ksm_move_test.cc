// The move to the roaming profile on real files, where values were lost before: a writer
// of another connection while the file moves, a roaming file already there, a file in
// write-ahead-log mode, links at the vault's name, names left by an earlier attempt, and
// the rights of what the move makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "location_test_support.h"
#include "platform/env_wrapper.h"
#include "support/table_rows.h"
#include "vault/ksm_location.h"

namespace {

using locationtest::LocationTest;
using platform::ErrorKind;
using platform::PathType;
using Names = std::vector<std::string>;

String computed(bool userIdentityEnabled) {
  String location = "(unset)";
  EXPECT_TRUE(ksm_computeLocation(userIdentityEnabled, &location));
  return location;
}

void exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << sql << ": " << (message ? message : "");
  sqlite3_free(message);
}

// The rows of |table| of the SQLite file at |absolutePath| as "key=value", in key order.
Names tableRows(const std::string& absolutePath, const std::string& table) {
  Names result;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(absolutePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, ("SELECT key || '=' || value FROM " + table + " ORDER BY key").c_str(),
        [](void* out, int, char** values, char**) {
          static_cast<Names*>(out)->push_back(values[0] ? values[0] : "");
          return 0;
        },
        &result, nullptr);
  }
  sqlite3_close(db);
  return result;
}

// ---- writers during the move ----

// Another process holds a write open on the local file while this one moves the file: the
// move waits for it, so that its commit is in the roaming file, never in the one moved
// aside.
TEST_F(LocationTest, AWriteHeldOpenDuringTheMoveLandsInTheRoamingFile) {
  makeVault(local(), "secret");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path(local()).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 10000);
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, locationtest::insertRow("held open").c_str(), nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    const char byte = ok ? 1 : 0;
    ok = write(ready[1], &byte, 1) == 1 && ok;
    // Long enough for a move that does not wait to be over.
    usleep(1000 * 1000);
    ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    _exit(ok ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  EXPECT_EQ(computed(true), path(roaming()));
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);  // its COMMIT answered OK
  EXPECT_EQ(rows(roaming()), (Names{"secret", "held open"}));
  EXPECT_EQ(linkTarget(local()), path(roaming()));
  close(ready[0]);
  close(ready[1]);
}

// Refuses to rename a file to its backup name twice (the rename and its retry after the
// rights are granted), as Windows refuses a file that is open, then commits one more row to
// it just before the rename that goes through.
class RenameRefusedWhileOpenEnv : public platform::EnvWrapper {
 public:
  RenameRefusedWhileOpenEnv(platform::Env* target, std::string localFile)
      : EnvWrapper(target), localFile_(std::move(localFile)) {}
  platform::Status rename(const std::string& from, const std::string& to) override {
    if (from == localFile_ && to == localFile_ + "_bkp") {
      if (++calls_ <= 2) {
        return platform::Status::error(ErrorKind::kAccessDenied,
                                       platform::errorCodeFor(ErrorKind::kAccessDenied));
      }
      if (calls_ == 3) locationtest::addRow(localFile_, "in the moment");
    }
    return EnvWrapper::rename(from, to);
  }
  int calls() const { return calls_; }

 private:
  std::string localFile_;
  int calls_ = 0;
};

// Where a file that is open cannot be renamed, the move lets its own lock go to move the
// file aside; a write committed in that moment is carried over all the same.
TEST_F(LocationTest, AWriteWhileTheLockIsLetGoForTheRenameIsCarriedOver) {
  for (bool roamingThere : {false, true}) {
    SCOPED_TRACE(roamingThere);
    makeVault(local(), "secret");
    if (roamingThere) makeVault(roaming(), "roaming value");
    RenameRefusedWhileOpenEnv env(&fault(), path(local()));
    platform::ScopedEnvOverride use(&env);
    EXPECT_EQ(computed(true), path(roaming()));
    EXPECT_EQ(env.calls(), 3);
    Names expected{"secret", "in the moment"};
    if (roamingThere) expected.insert(expected.begin(), "roaming value");
    EXPECT_EQ(rows(roaming()), expected);
    EXPECT_EQ(linkTarget(local()), path(roaming()));
    // Back to a local file for the next case.
    platform::defaultEnv().removeFile(path(local()));
    platform::defaultEnv().removeFile(path(roaming()));
  }
}

// ---- a roaming file already there ----

TEST_F(LocationTest, TheLocalRecordsWinAsTheReadWouldLetThemWin) {
  makeVault(roaming(), "only roaming");
  makeVault(local(), "only local");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path(roaming()).c_str(), &db), SQLITE_OK);
    exec(db, "INSERT INTO ksm_data_v2 VALUES ('Mirv', 'app', 'both', 'roaming text')");
    exec(db, "INSERT INTO ksm_data VALUES ('Mirv', 'app', 'both', 'roaming text')");
    sqlite3_close(db);
    ASSERT_EQ(sqlite3_open(path(local()).c_str(), &db), SQLITE_OK);
    // Current and legacy text differ locally: an older writer wrote the legacy one later.
    exec(db, "INSERT INTO ksm_data_v2 VALUES ('Mirv', 'app', 'both', 'local current')");
    exec(db, "INSERT INTO ksm_data VALUES ('Mirv', 'app', 'both', 'local legacy')");
    exec(db, "INSERT INTO ksm_data VALUES ('Mirv', 'app', 'legacy only', 'old writer')");
    sqlite3_close(db);
  }
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(tableRows(path(roaming()), "ksm_data_v2"),
            (Names{"both=local current", "only local=only local", "only roaming=only roaming"}));
  EXPECT_EQ(tableRows(path(roaming()), "ksm_data"),
            (Names{"both=local legacy", "legacy only=old writer"}));
  EXPECT_EQ(namesIn("data/Varnell/Brume"), (Names{"ksm.db", "ksm.db.lock"}));
}

struct MergeFault {
  const char* name;
  platform::FaultInjectionEnv::Op op;
  const char* pathSubstring;
};
void PrintTo(const MergeFault& row, std::ostream* os) { testsupport::printRowName(row, os); }

class MergeFaultTest : public LocationTest, public ::testing::WithParamInterface<MergeFault> {};

// A move into a roaming file already there stopped at any step: every value is still at
// one of the two places, and the next open finishes the job.
TEST_P(MergeFaultTest, EveryValueStaysReadableAndTheNextOpenFinishes) {
  const MergeFault& c = GetParam();
  makeVault(roaming(), "roaming value");
  makeVault(local(), "local value");
  fault().failAlways(c.op, ErrorKind::kIoError, c.pathSubstring);
  String location = "(unset)";
  ksm_computeLocation(true, &location);
  // Wherever the values are now, the local one is there with the roaming one or beside it.
  const Names here = locationtest::rowsAt(path(local()));
  const Names backup = locationtest::rowsAt(path(local("ksm.db_bkp")));
  const Names there = rows(roaming());
  EXPECT_THAT(there, ::testing::Contains("roaming value"));
  EXPECT_TRUE(std::count(here.begin(), here.end(), "local value") +
                  std::count(backup.begin(), backup.end(), "local value") +
                  std::count(there.begin(), there.end(), "local value") >
              0);
  fault().clear();
  ksm_forgetRefusedLinksForTesting();  // as a new process
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(rows(roaming()), (Names{"roaming value", "local value"}));
  EXPECT_EQ(linkTarget(local()), path(roaming()));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MergeFaultTest,
    ::testing::Values(
        MergeFault{"LinkRefused", platform::FaultInjectionEnv::Op::kCreateSymlink, ""},
        MergeFault{"NotMovedAside", platform::FaultInjectionEnv::Op::kRename, "ksm.db_bkp"},
        MergeFault{"LinkNotPutInPlace", platform::FaultInjectionEnv::Op::kRename, "ksm.db.link"},
        MergeFault{"BackupNotDeleted", platform::FaultInjectionEnv::Op::kRemoveFile, "ksm.db_bkp"}),
    [](const ::testing::TestParamInfo<MergeFault>& info) { return std::string(info.param.name); });

TEST_F(LocationTest, ARoamingFileOfAnotherKindStopsTheMove) {
  makeVault(local(), "local value");
  sandbox().makeDirectories("config/Varnell/Brume");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path(roaming()).c_str(), &db), SQLITE_OK);
    exec(db, "CREATE TABLE other (x)");
    sqlite3_close(db);
  }
  EXPECT_EQ(computed(true), path(local()));
  EXPECT_EQ(rows(local()), Names{"local value"});
  EXPECT_EQ(namesIn("data/Varnell/Brume"), (Names{"ksm.db", "ksm.db.lock"}));
  EXPECT_TRUE(log().contains("50 KSM: Unable to merge the records of " + path(local()) + " into " +
                             path(roaming()) + ": a table of the local file is missing there"));
}

TEST_F(LocationTest, AnEmptyRoamingFileIsReplacedByTheCopy) {
  makeVault(local(), "local value");
  sandbox().writeFile(roaming(), "");
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(rows(roaming()), Names{"local value"});
}

// ---- a file in write-ahead-log mode ----

TEST_F(LocationTest, AWriteAheadLogIsInTheCopyAndLeftNowhere) {
  makeVault(local(), "secret");
  // Another tool switched the file to WAL, wrote, and was killed: the last writes are in
  // the log beside the file only.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path(local()).c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr,
                 nullptr);
    for (int i = 0; i < 20; ++i) {
      sqlite3_exec(db, locationtest::insertRow("recent " + std::to_string(i)).c_str(), nullptr,
                   nullptr, nullptr);
    }
    _exit(0);
  }
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  ASSERT_TRUE(sandbox().exists(local("ksm.db-wal")));

  EXPECT_EQ(computed(true), path(roaming()));
  Names expected{"secret"};
  for (int i = 0; i < 20; ++i) expected.push_back("recent " + std::to_string(i));
  EXPECT_EQ(rows(roaming()), expected);
  // No log beside the link, and the roaming file keeps a rollback journal.
  EXPECT_EQ(namesIn("data/Varnell/Brume"), (Names{"ksm.db", "ksm.db.lock"}));
  EXPECT_EQ(namesIn("config/Varnell/Brume"), Names{"ksm.db"});
  EXPECT_EQ(sandbox().readFile(roaming()).substr(18, 2), std::string("\x01\x01", 2));
}

// ---- links at the vault's name ----

TEST_F(LocationTest, OnlyTheMovesOwnLinkIsFollowed) {
  sandbox().writeFile("notes.txt", "someone's notes");
  sandbox().makeDirectories("data/Varnell/Brume");
  sandbox().makeSymlink(path("notes.txt"), local());
  for (bool switchedOn : {false, true}) {
    String location = "(unset)";
    EXPECT_FALSE(ksm_computeLocation(switchedOn, &location)) << switchedOn;
    EXPECT_EQ(location, "(unset)");
    EXPECT_EQ(sandbox().readFile("notes.txt"), "someone's notes");
    EXPECT_EQ(linkTarget(local()), path("notes.txt"));
  }
  EXPECT_TRUE(log().contains("50 KSM: " + path(local()) + " is a link to " + path("notes.txt") +
                             ", which is not the roaming ksm.db: the link is not followed"));
  EXPECT_FALSE(sandbox().exists("config/Varnell/Brume/ksm.db"));
}

TEST_F(LocationTest, ALinkToAVaultFileNamedElsewhereIsNotFollowed) {
  const std::vector<std::string> targets = {
      "config/Varnell/Brume/other.db", "config/Elsewhere/Brume/ksm.db", "config/Varnell/Brume"};
  makeVault("config/Varnell/Brume/other.db", "x");
  makeVault("config/Elsewhere/Brume/ksm.db", "x");
  sandbox().makeDirectories("data/Varnell/Brume");
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    platform::defaultEnv().removeFile(path(local()));
    sandbox().makeSymlink(path(target), local());
    String location = "(unset)";
    EXPECT_FALSE(ksm_computeLocation(true, &location));
  }
}

// ---- without the right to make links ----

TEST_F(LocationTest, WithoutTheRightToMakeLinksTheFileStaysAndIsMovedOnce) {
  makeVault(local(), "secret");
  fault().failAlways(Op::kCreateSymlink, ErrorKind::kAccessDenied);
  int copies = 0;
  for (int i = 0; i < 5; ++i) {
    fault().runBefore(Op::kOpenWritable, ".migrating", [&] { ++copies; });
    EXPECT_EQ(computed(true), path(local())) << i;
    locationtest::addRow(path(local()), "write " + std::to_string(i));
  }
  // One attempt, undone; then the local file is used as it is.
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(fault().callCount(Op::kCreateSymlink), 1);
  EXPECT_EQ(rows(local()),
            (Names{"secret", "write 0", "write 1", "write 2", "write 3", "write 4"}));
  EXPECT_EQ(namesIn("data/Varnell/Brume"), (Names{"ksm.db", "ksm.db.lock"}));
  EXPECT_EQ(namesIn("config/Varnell/Brume"), Names{});
  EXPECT_EQ(log().count("40 KSM: Symbolic links cannot be made here (error " +
                        std::to_string(platform::errorCodeFor(ErrorKind::kAccessDenied)) +
                        "): ksm.db stays at its local path for the rest of this process"),
            1);
  // An I/O error is no refusal: the next open tries again.
  ksm_forgetRefusedLinksForTesting();
  fault().clear();
  fault().failOnce(Op::kCreateSymlink, ErrorKind::kIoError);
  EXPECT_EQ(computed(true), path(local()));
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(rows(roaming()).size(), 6u);
}

// ---- names left by an earlier attempt ----

TEST_F(LocationTest, ACopyLeftBehindIsRemovedNeverWrittenThrough) {
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> leftovers = {
      {"hard link",
       [&](const std::string& name) { ASSERT_EQ(link(path("victim").c_str(), name.c_str()), 0); }},
      {"symbolic link",
       [&](const std::string& name) {
         ASSERT_EQ(symlink(path("victim").c_str(), name.c_str()), 0);
       }},
      {"file open to all",
       [&](const std::string& name) {
         sandbox().writeFile(roaming("ksm.db.migrating"), "half a copy");
         platform::defaultEnv().setPermissions(name, 0666);
       }},
  };
  for (const auto& [kind, leave] : leftovers) {
    SCOPED_TRACE(kind);
    sandbox().writeFile("victim", "another file's bytes");
    makeVault(local(), "secret");
    sandbox().makeDirectories("config/Varnell/Brume");
    leave(path(roaming("ksm.db.migrating")));
    EXPECT_EQ(computed(true), path(roaming()));
    EXPECT_EQ(sandbox().readFile("victim"), "another file's bytes");
    EXPECT_EQ(rows(roaming()), Names{"secret"});
    EXPECT_EQ(mode(roaming()), 0600u);
    EXPECT_EQ(namesIn("config/Varnell/Brume"), Names{"ksm.db"});
    // Back to a local file for the next case.
    platform::defaultEnv().removeFile(path(local()));
    platform::defaultEnv().removeFile(path(roaming()));
  }
}

// ---- rights from the first byte ----

// Records the rights every file is created with and every later change of rights.
class RightsRecorder : public platform::EnvWrapper {
 public:
  explicit RightsRecorder(platform::Env* target) : EnvWrapper(target) {}
  platform::Status openWritable(const std::string& path, platform::OpenMode mode,
                                std::unique_ptr<platform::WritableFile>* file,
                                platform::Access access) override {
    record(path + (access == platform::Access::kOwnerOnly ? " owner-only" : " usual"));
    return EnvWrapper::openWritable(path, mode, file, access);
  }
  platform::Status makeOwnerOnly(const std::string& path) override {
    record(path + " narrowed");
    return EnvWrapper::makeOwnerOnly(path);
  }
  platform::Status setPermissions(const std::string& path, uint32_t mode) override {
    record(path + " chmod");
    return EnvWrapper::setPermissions(path, mode);
  }
  Names calls() {
    std::lock_guard<std::mutex> hold(mu_);
    return calls_;
  }

 private:
  void record(const std::string& call) {
    std::lock_guard<std::mutex> hold(mu_);
    calls_.push_back(call);
  }
  std::mutex mu_;
  Names calls_;
};

TEST_F(LocationTest, TheLockAndTheCopyAreOwnerOnlyFromTheCallThatMakesThem) {
  makeVault(local(), "secret");
  RightsRecorder recorder(&fault());
  platform::ScopedEnvOverride use(&recorder);
  EXPECT_EQ(computed(true), path(roaming()));
  EXPECT_EQ(recorder.calls(), (Names{path(local("ksm.db.lock")) + " owner-only",
                                     path(roaming("ksm.db.migrating")) + " owner-only"}));
  EXPECT_EQ(mode(local("ksm.db.lock")), 0600u);
  EXPECT_EQ(mode(roaming()), 0600u);
  EXPECT_EQ(mode("config/Varnell/Brume"), 0700u);
}

}  // namespace
