#pragma once
// The one fixture of the vault's tests, for the database layer (tests/vault_db) and the
// manager above it (tests/vault, whose VaultTest adds the manager's own state): a sandboxed
// fake machine (a network adapter, DMI serials, a processor name and two fixed disks), the
// user "alice", an Env that never really sleeps but counts what it was asked, platform
// faults (fault()) and SQLite faults (vfs()) on demand, every log line captured, and the
// process-wide state of the database layer (keys, disk serials, user table handler,
// permission recovery, cipher settings, kept connections) reset before and after each test.
// Rows are read and written with the sqlite3 API directly, beside the code under test and
// past the faulty VFS.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "brumeutils/strings.h"
#include "log/logger.h"
#include "platform/env_wrapper.h"
#include "platform/fault_injection_env.h"
#include "support/fake_machine.h"
#include "support/faulty_sqlite_vfs.h"
#include "support/logging/line_logger.h"
#include "support/run_at_once.h"
#include "support/sandbox.h"
#include "vault/db/ksd_session.h"

namespace vaultsupport {

using CapturingLogger = testsupport::LineLogger;

// The backend with a fixed user name, sleeps that are only counted (or, for tests of
// real contention, shortened a hundredfold), and a hook on file removal. Thread-safe.
class TestEnv : public platform::EnvWrapper {
 public:
  explicit TestEnv(platform::Env* target) : EnvWrapper(target) {}
  platform::Status userName(std::string* name) override;
  void sleepMillis(int ms) override;
  platform::Status removeFile(const std::string& path) override;

  void setUserName(const std::string& name);
  // Every sleep asked for, in milliseconds, in order.
  std::vector<int> sleeps() const;
  int sleepCount(int ms) const;
  void clearSleeps();
  // Sleeps really, for a hundredth of the time asked, so that another thread can finish.
  void sleepBriefly(bool really);
  // Runs |action| after the next successful removal of a path holding |pathSubstring|.
  void afterRemoval(const std::string& pathSubstring, std::function<void()> action);
  // The milliseconds of every sleep asked for, added up.
  int sleptMillis() const;

 private:
  mutable std::mutex mu_;
  std::string userName_ = "alice";  // GUARDED_BY(mu_)
  std::vector<int> sleeps_;         // GUARDED_BY(mu_)
  bool sleepBriefly_ = false;       // GUARDED_BY(mu_)
  std::string removalSubstring_;    // GUARDED_BY(mu_)
  std::function<void()> afterRemoval_;
};

// The facts of a fake machine; the default is the machine every test starts on.
struct MachineFacts {
  std::string mac = "52:54:00:12:34:56";
  std::string boardSerial = "BOARD-42";
  std::string productSerial = "SYS-42";
  std::vector<testsupport::FakeBlockDevice> disks = {{"sda", "WD-FIXED-0001"},
                                                     {"sdb", "WD-FIXED-0002"}};
  bool answers = true;  // false: R/sys/class is gone, the signature is of the random kind
};

// The hardware signature of the default machine (pinned by the machine signature tests).
constexpr char kDefaultMachineSignature[] = "80007GuAyJnoWcymNRAmlNaJwSMyjBIE";
constexpr char kUserName[] = "alice";

class VaultSandboxTest : public testsupport::SandboxTest {
 public:
  testsupport::FakeMachine& machine() { return *machine_; }

 protected:
  // |faultySqlite|: SQLite's files go through vfs() (the database layer's tests), or through
  // the system's VFS, which the manager's kept connections require.
  explicit VaultSandboxTest(bool faultySqlite = true);
  ~VaultSandboxTest() override;

  TestEnv& env() { return testEnv_; }
  platform::FaultInjectionEnv& fault() { return fault_; }
  testsupport::FaultySqliteVfs& vfs() { return *vfs_; }
  CapturingLogger& log() { return logger_; }

  // Replaces the fake machine by one with |facts|.
  void buildMachine(const MachineFacts& facts);
  // Writes a vault cipher setting and forgets the settings read so far.
  void setVaultSetting(const std::string& name, const std::string& text);
  // A new process, as the database layer sees one: no keys, no disk serials, no user table
  // handler, permission recovery available, cipher settings unread, no kept connection.
  void resetProcessState();

  // <data>/Varnell/Brume/ksm.db.
  std::string dbPath() { return sandbox().path("data/Varnell/Brume/ksm.db"); }
  // ksd_initDbWithPath on dbPath().
  KsdStatus openVault(KsdSession& session, bool createIfMissing = true,
                      bool userIdentityEnabled = false);
  // Fills the process-wide key set with the keys of this machine and user, derived with the
  // crypto layer as a handle's key set holds them (the manager's own filling is tested
  // with the vault).
  void fillKeySet();

 private:
  std::optional<testsupport::FakeMachine> machine_;
  TestEnv testEnv_;
  platform::FaultInjectionEnv fault_;
  platform::ScopedEnvOverride envOverride_;
  testsupport::InstalledLineLogger logger_;
  std::optional<testsupport::FaultySqliteVfs> vfs_;  // before every connection a test opens
};

// ---- the database file, read and written with the sqlite3 API directly ----

struct Row {
  std::string domain, subDomain, key, value;
  bool operator==(const Row& other) const;
};
std::ostream& operator<<(std::ostream& out, const Row& row);

// A connection of the test's own to the file at |path| (with |create|, made when absent, its
// folder too), through the system's SQLite VFS, kept until the object goes: for a test that
// holds a lock or a transaction while the code under test runs. Failures fail the test.
class RawVault {
 public:
  explicit RawVault(const std::string& path, bool create = true);
  ~RawVault();
  RawVault(const RawVault&) = delete;
  RawVault& operator=(const RawVault&) = delete;

  sqlite3* db() const { return db_; }
  // Runs |sql| (several statements allowed).
  void exec(const std::string& sql);
  // The rows of |table| (domain, subDomain, key, value), sorted.
  std::vector<Row> rows(const std::string& table);
  // The value of one row of |table|; std::nullopt when there is none.
  std::optional<std::string> value(const std::string& table, const std::string& domain,
                                   const std::string& subDomain, const std::string& key);
  // Inserts |row| into |table| with bound values, replacing a row of its key.
  void insert(const std::string& table, const Row& row);

 private:
  sqlite3* db_ = nullptr;
};

// RawVault's calls on a connection of their own, for one statement; only execSql makes
// the file.
void execSql(const std::string& path, const std::string& sql);
void insertRow(const std::string& path, const std::string& table, const Row& row);
std::vector<Row> readRows(const std::string& path, const std::string& table);
// The text of the first column of every row of |sql|, in order.
std::vector<std::string> queryColumn(const std::string& path, const std::string& sql);
// The names of the tables and triggers of the file, sorted.
std::vector<std::string> schemaNames(const std::string& path);
// The value of |key| in the file's ksm_meta or ksm_user ("" when absent).
std::string tableValue(const std::string& path, const std::string& table, const std::string& key);

// The file an older writer left: the legacy table ksm_data alone.
void writeLegacyVault(const std::string& path);

// The whole file's bytes ("" when it cannot be read).
std::string fileBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

// ---- cryptography with a CryptEngine on a given key ----

std::string encryptUnder(const String& key, const String& plain);
// The plain text, or std::nullopt when |cipher| does not decrypt under |key|.
std::optional<std::string> decryptUnder(const String& key, const String& cipher);
// A 32-byte key made of |seed| repeated; distinct seeds give distinct keys.
String testKey(char seed);
// generateUserKey(|input|) under the current user and settings.
String userKeyOf(const std::string& input);

using testsupport::runAtOnce;

}  // namespace vaultsupport
