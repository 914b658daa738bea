#include "support/floor_vault_file.h"

#include <sqlite3.h>

#include <cstdio>

#include "crypto/crypt_engine.h"
#include "vault/db/ksd_schema_sql.h"

namespace bench {

bool writeFloorVaultFile(const std::string& path, const String& key, const std::string& plain,
                         const std::string& recordKey) {
  CryptEngine engine;
  String cipher;
  if (!engine.initialise(key) || engine.encrypt(plain, cipher) != kCryptSuccess) return false;
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
  for (const char* sql : {kKsdCreateLegacyTable, kKsdCreateCurrentTable, kKsdCreateMetaTable,
                          kKsdCreateMirrorTrigger, kKsdCreateDeleteTrigger}) {
    ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* insert = nullptr;
  ok = ok && sqlite3_prepare_v2(db,
                                "INSERT OR REPLACE INTO ksm_data_v2 (domain, subDomain, key, "
                                "value) VALUES ('Mirv', 'bench', ?, ?)",
                                -1, &insert, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_bind_text(insert, 1, recordKey.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
       sqlite3_bind_text(insert, 2, cipher.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
       sqlite3_step(insert) == SQLITE_DONE;
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return ok;
}

}  // namespace bench
