#include "vault_fixture.h"

#include "brumeutils/string_utils.h"
#include "crypto/crypt_engine.h"
#include "crypto/disk_identity.h"
#include "crypto/vault_crypt_settings.h"
#include "vault/db/ksd_idle_connections.h"
#include "vault/db/ksd_key_store.h"
#include "vault/db/ksd_records.h"
#include "vault/db/ksd_user_table.h"
#include "vault/ksm_location.h"
#include "vault/ksm_owner_only_folders.h"

namespace vaulttest {

platform::Status QuietEnv::userName(std::string* name) {
  *name = user;
  return platform::Status::ok();
}

VaultTest::VaultTest()
    : machine_(sandbox().sysroot()),
      quiet_(&testsupport::baseEnv()),
      fault_(&quiet_),
      envOverride_(&fault_) {
  machine_.addPciNetDevice({"0000:00:03.0"});
  machine_.addNetInterface({"eth0", "0000:00:03.0", "52:54:00:12:34:56"});
  machine_.setDmi("BOARD-1", "SYSTEM-1");
  machine_.setCpuInfo("Example CPU @ 2.00GHz");
  machine_.addBlockDevice({"sda", "WD-1234"});
  machine_.addBlockDevice({"sdb", "S3Z-5678"});
  newProcess();
}

VaultTest::~VaultTest() { newProcess(); }

void VaultTest::newProcess() {
  ksd_closeIdleConnections();
  clearVaultKeysForTesting();
  clearDiskSerialListForTesting();
  UserTableDataHandler::resetForTesting();
  resetPermissionRecoveryForTesting();
  resetVaultCryptSettingsForTesting();
  ksm_forgetRefusedLinksForTesting();
  ksm_forgetCheckedVaultFoldersForTesting();
}

std::string VaultTest::localVaultPath() { return sandbox().path("data/Varnell/Brume/ksm.db"); }

void VaultTest::setUserIdentitySwitch(const std::string& text) {
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE",
                             "SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity", "Enabled", text);
}

void VaultTest::changeNetworkAdapter() {
  machine_.addPciNetDevice({"0000:00:02.0", 0x10ec, 0x8139});
  machine_.addNetInterface({"eth1", "0000:00:02.0", "52:54:00:ab:cd:ef"});
}

RawVault::RawVault(const std::string& path) {
  EXPECT_EQ(
      sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
      SQLITE_OK);
}

RawVault::~RawVault() { sqlite3_close_v2(db_); }

void RawVault::exec(const std::string& sql) {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << sql << ": " << (error ? error : "");
  sqlite3_free(error);
}

std::vector<std::string> RawVault::rows(const std::string& table) {
  std::vector<std::string> out;
  sqlite3_stmt* statement = nullptr;
  const std::string sql =
      "SELECT domain, subDomain, key, value FROM " + table + " ORDER BY domain, subDomain, key";
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db_);
    return out;
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < 4; ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
    }
    out.push_back(row);
  }
  sqlite3_finalize(statement);
  return out;
}

std::string RawVault::value(const std::string& table, const std::string& domain,
                            const std::string& subDomain, const std::string& key) {
  sqlite3_stmt* statement = nullptr;
  const std::string sql =
      "SELECT value FROM " + table + " WHERE domain=? AND subDomain=? AND key=?";
  EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
  sqlite3_bind_text(statement, 1, domain.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 2, subDomain.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 3, key.c_str(), -1, SQLITE_TRANSIENT);
  std::string result = "(none)";
  if (sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    result = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(statement);
  return result;
}

void RawVault::insert(const std::string& table, const std::string& domain,
                      const std::string& subDomain, const std::string& key,
                      const std::string& value) {
  sqlite3_stmt* statement = nullptr;
  const std::string sql = "INSERT OR REPLACE INTO " + table + " VALUES (?, ?, ?, ?)";
  ASSERT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
  const std::string* values[] = {&domain, &subDomain, &key, &value};
  for (int i = 0; i < 4; ++i) {
    sqlite3_bind_text(statement, i + 1, values[i]->c_str(), -1, SQLITE_TRANSIENT);
  }
  EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db_);
  sqlite3_finalize(statement);
}

std::string encryptUnder(const std::string& key, const std::string& plain) {
  CryptEngine engine;
  std::string cipher;
  EXPECT_TRUE(engine.initialise(key));
  EXPECT_EQ(engine.encrypt(plain, cipher), kCryptSuccess);
  return cipher;
}

std::string decryptUnder(const std::string& key, const std::string& cipher) {
  CryptEngine engine;
  std::string plain;
  if (!engine.initialise(key) || engine.decrypt(cipher, plain) != kCryptSuccess) return "(fails)";
  return plain;
}

void writeLegacyVault(const std::string& path) {
  RawVault raw(path);
  raw.exec(
      "CREATE TABLE IF NOT EXISTS ksm_data ( domain varchar(25), subDomain varchar(25), key "
      "varchar(100), value TEXT, PRIMARY KEY (domain, subDomain, key) );");
}

}  // namespace vaulttest
