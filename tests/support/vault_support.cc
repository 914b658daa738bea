#include "support/vault_support.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "brumeutils/string_utils.h"
#include "crypto/crypt_engine.h"
#include "crypto/disk_identity.h"
#include "crypto/vault_crypt_settings.h"
#include "support/faulty_sqlite_vfs.h"
#include "vault/db/ksd_idle_connections.h"
#include "vault/db/ksd_key_store.h"
#include "vault/db/ksd_records.h"
#include "vault/db/ksd_user_table.h"

namespace vaultsupport {
namespace {

// Prepares |sql| on |db|, binds |values| and collects the text of every column of every row.
std::vector<std::vector<std::string>> query(sqlite3* db, const std::string& sql,
                                            const std::vector<std::string>& values = {}) {
  std::vector<std::vector<std::string>> rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    return rows;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].data(),
                      static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
  }
  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      row.emplace_back(text != nullptr ? std::string(text, sqlite3_column_bytes(statement, i))
                                       : std::string());
    }
    rows.push_back(std::move(row));
  }
  EXPECT_EQ(result, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  return rows;
}

}  // namespace

// ---- TestEnv ----

platform::Status TestEnv::userName(std::string* name) {
  std::lock_guard<std::mutex> hold(mu_);
  *name = userName_;
  return platform::Status::ok();
}

void TestEnv::sleepMillis(int ms) {
  bool briefly;
  {
    std::lock_guard<std::mutex> hold(mu_);
    sleeps_.push_back(ms);
    briefly = sleepBriefly_;
  }
  if (briefly) std::this_thread::sleep_for(std::chrono::microseconds(ms * 10));
}

platform::Status TestEnv::removeFile(const std::string& path) {
  const platform::Status status = EnvWrapper::removeFile(path);
  std::function<void()> action;
  {
    std::lock_guard<std::mutex> hold(mu_);
    if (status && afterRemoval_ && path.find(removalSubstring_) != std::string::npos) {
      action.swap(afterRemoval_);
    }
  }
  if (action) action();
  return status;
}

void TestEnv::setUserName(const std::string& name) {
  std::lock_guard<std::mutex> hold(mu_);
  userName_ = name;
}

std::vector<int> TestEnv::sleeps() const {
  std::lock_guard<std::mutex> hold(mu_);
  return sleeps_;
}

int TestEnv::sleepCount(int ms) const {
  std::lock_guard<std::mutex> hold(mu_);
  return static_cast<int>(std::count(sleeps_.begin(), sleeps_.end(), ms));
}

void TestEnv::clearSleeps() {
  std::lock_guard<std::mutex> hold(mu_);
  sleeps_.clear();
}

void TestEnv::sleepBriefly(bool really) {
  std::lock_guard<std::mutex> hold(mu_);
  sleepBriefly_ = really;
}

int TestEnv::sleptMillis() const {
  std::lock_guard<std::mutex> hold(mu_);
  int total = 0;
  for (int ms : sleeps_) total += ms;
  return total;
}

void TestEnv::afterRemoval(const std::string& pathSubstring, std::function<void()> action) {
  std::lock_guard<std::mutex> hold(mu_);
  removalSubstring_ = pathSubstring;
  afterRemoval_ = std::move(action);
}

// ---- VaultSandboxTest ----

VaultSandboxTest::VaultSandboxTest(bool faultySqlite)
    : testEnv_(&testsupport::baseEnv()), fault_(&testEnv_), envOverride_(&fault_) {
  if (faultySqlite) vfs_.emplace();
  buildMachine(MachineFacts());
  resetProcessState();
}

VaultSandboxTest::~VaultSandboxTest() { resetProcessState(); }

void VaultSandboxTest::resetProcessState() {
  ksd_closeIdleConnections();
  clearVaultKeysForTesting();
  clearDiskSerialListForTesting();
  UserTableDataHandler::resetForTesting();
  resetPermissionRecoveryForTesting();
  resetVaultCryptSettingsForTesting();
}

void VaultSandboxTest::buildMachine(const MachineFacts& facts) {
  namespace fs = std::filesystem;
  machine_.reset();
  for (const char* folder : {"sys", "run", "proc"}) fs::remove_all(sandbox().sysrootPath(folder));
  testsupport::FakeMachine& machine = machine_.emplace(sandbox().sysroot());
  machine.addPciNetDevice({"0000:00:03.0", 0x10ec, 0x8168, 0x1043, 0x8677, 0x15});
  machine.addNetInterface({"enp0s3", "0000:00:03.0", facts.mac});
  machine.setDmi(facts.boardSerial, facts.productSerial);
  machine.setCpuInfo("Example(R) CPU X9 @ 3.10GHz");
  for (const testsupport::FakeBlockDevice& disk : facts.disks) machine.addBlockDevice(disk);
  if (!facts.answers) machine.removeSysClass();
}

void VaultSandboxTest::setVaultSetting(const std::string& name, const std::string& text) {
  sandbox().setRegistryValue(kVaultCryptSettingsRoot, kVaultCryptSettingsSubkey, name, text);
  resetVaultCryptSettingsForTesting();
}

KsdStatus VaultSandboxTest::openVault(KsdSession& session, bool createIfMissing,
                                      bool userIdentityEnabled) {
  session.userIdentityEnabled = userIdentityEnabled;
  return ksd_initDbWithPath(session, dbPath(), createIfMissing);
}

void VaultSandboxTest::fillKeySet() {
  CryptEngine engine;
  VaultKeys keys;
  if (fillDiskSerialListIfEmpty(/*usbOnly=*/false)) {
    engine.generateUserKey(diskSerials().back(), keys.key1);
  }
  if (!engine.generateMachineSignatureKey(keys.key2, /*rawSignature=*/false)) keys.key2.clear();
  if (engine.generateKey3List(keys.key3List)) keys.key3SerialCount = diskSerials().size();
  if (!engine.generateDefaultKey(keys.defaultKey)) keys.defaultKey.clear();
  setVaultKeys(keys);
}

// ---- the database file ----

bool Row::operator==(const Row& other) const {
  return domain == other.domain && subDomain == other.subDomain && key == other.key &&
         value == other.value;
}

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.domain << ", " << row.subDomain << ", " << row.key << ", " << row.value
             << "}";
}

RawVault::RawVault(const std::string& path, bool create) {
  if (create) std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  const int result = sqlite3_open_v2(path.c_str(), &db_, flags, testsupport::kSystemSqliteVfs);
  EXPECT_EQ(result, SQLITE_OK) << path << ": " << sqlite3_errstr(result);
}

RawVault::~RawVault() { sqlite3_close_v2(db_); }

void RawVault::exec(const std::string& sql) {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << sql << ": " << (error != nullptr ? error : "");
  sqlite3_free(error);
}

std::vector<Row> RawVault::rows(const std::string& table) {
  std::vector<Row> rows;
  for (const auto& columns : query(db_, "SELECT domain, subDomain, key, value FROM " + table +
                                            " ORDER BY domain, subDomain, key")) {
    rows.push_back({columns[0], columns[1], columns[2], columns[3]});
  }
  return rows;
}

std::optional<std::string> RawVault::value(const std::string& table, const std::string& domain,
                                           const std::string& subDomain, const std::string& key) {
  const auto rows =
      query(db_, "SELECT value FROM " + table + " WHERE domain=? AND subDomain=? AND key=?",
            {domain, subDomain, key});
  if (rows.empty()) return std::nullopt;
  return rows[0].at(0);
}

void RawVault::insert(const std::string& table, const Row& row) {
  query(db_, "INSERT OR REPLACE INTO " + table + " VALUES (?, ?, ?, ?)",
        {row.domain, row.subDomain, row.key, row.value});
}

void execSql(const std::string& path, const std::string& sql) { RawVault(path).exec(sql); }

void insertRow(const std::string& path, const std::string& table, const Row& row) {
  RawVault(path, /*create=*/false).insert(table, row);
}

std::vector<Row> readRows(const std::string& path, const std::string& table) {
  return RawVault(path, /*create=*/false).rows(table);
}

void writeLegacyVault(const std::string& path) {
  execSql(path,
          "CREATE TABLE IF NOT EXISTS ksm_data ( domain varchar(25), subDomain varchar(25), key "
          "varchar(100), value TEXT, PRIMARY KEY (domain, subDomain, key) );");
}

std::vector<std::string> queryColumn(const std::string& path, const std::string& sql) {
  RawVault vault(path, /*create=*/false);
  std::vector<std::string> column;
  for (const auto& columns : query(vault.db(), sql)) column.push_back(columns.at(0));
  return column;
}

std::vector<std::string> schemaNames(const std::string& path) {
  return queryColumn(path,
                     "SELECT name FROM sqlite_master WHERE type IN ('table', 'trigger') AND name "
                     "NOT LIKE 'sqlite_%' ORDER BY name");
}

std::string tableValue(const std::string& path, const std::string& table, const std::string& key) {
  RawVault vault(path, /*create=*/false);
  const auto rows = query(vault.db(), "SELECT value FROM " + table + " WHERE key = ?", {key});
  return rows.empty() ? std::string() : rows[0].at(0);
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  EXPECT_TRUE(out.good()) << path;
}

// ---- cryptography ----

std::string encryptUnder(const String& key, const String& plain) {
  CryptEngine engine;
  EXPECT_TRUE(engine.initialise(key));
  String cipher;
  EXPECT_EQ(engine.encrypt(plain, cipher), kCryptSuccess);
  return cipher;
}

std::optional<std::string> decryptUnder(const String& key, const String& cipher) {
  CryptEngine engine;
  String plain;
  if (!engine.initialise(key) || engine.decrypt(cipher, plain) != kCryptSuccess) {
    return std::nullopt;
  }
  return plain;
}

String testKey(char seed) { return String(32, seed); }

String userKeyOf(const std::string& input) {
  String key;
  EXPECT_TRUE(CryptEngine().generateUserKey(NativeString(input.begin(), input.end()), key));
  return key;
}

}  // namespace vaultsupport
