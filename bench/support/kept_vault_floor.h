#pragma once
// The floor of an encrypted value operation on a connection that is kept: the vault's own
// SQL texts, its transactions and its AES, done directly on one SQLite connection whose
// statements are prepared once (SQLITE_PREPARE_PERSISTENT) and reset and rebound for every
// use. A read is the deferred read transaction with the select of ksm_data_v2 and that of
// ksm_data (each row's four columns copied), and the AES decryption of the value; a write
// is the AES encryption and the insert in the write's own transaction. One engine per key,
// kept as well.
#include <sqlite3.h>

#include <string>

#include "brumeutils/strings.h"
#include "crypto/crypt_engine.h"

namespace bench {

class KeptVaultFloor {
 public:
  KeptVaultFloor() = default;
  ~KeptVaultFloor();
  KeptVaultFloor(const KeptVaultFloor&) = delete;
  KeptVaultFloor& operator=(const KeptVaultFloor&) = delete;

  // Makes (when absent) a file of the vault's schema at |path| and opens the kept
  // connection on it, set up as the vault sets up its own (rollback journal, full sync,
  // busy timeout). False on any failure.
  bool open(const std::string& path, const String& key);
  // The value of (domain, subDomain, key) decrypted into *plain.
  bool read(const String& domain, const String& subDomain, const String& key, String* plain);
  // Encrypts |plain| and stores it under (domain, subDomain, key).
  bool write(const String& domain, const String& subDomain, const String& key, const String& plain);

 private:
  bool step(sqlite3_stmt* statement);
  bool select(sqlite3_stmt* statement, const String& domain, const String& subDomain,
              const String& key, String* value);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* beginRead_ = nullptr;
  sqlite3_stmt* selectCurrent_ = nullptr;
  sqlite3_stmt* selectLegacy_ = nullptr;
  sqlite3_stmt* endRead_ = nullptr;
  sqlite3_stmt* beginWrite_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* endWrite_ = nullptr;
  CryptEngine engine_;
};

// Adds rows to the vault file at |path| (any schema-complete vault file) until ksm_data_v2
// holds |rows| rows in all, in one transaction: sub-domain "fill", keys "default.fill<i>",
// values of a short value's cipher text length. Rows already there count.
bool fillVaultFile(const std::string& path, int rows);

}  // namespace bench
