#include "support/kept_vault_floor.h"

#include "vault/db/ksd_schema_sql.h"

namespace bench {

namespace {

constexpr char kBeginRead[] = "BEGIN TRANSACTION \"getValueTransaction\"";
constexpr char kEndRead[] = "END TRANSACTION \"getValueTransaction\"";
constexpr char kBeginWrite[] = "BEGIN TRANSACTION \"setValueTransaction\"";
constexpr char kEndWrite[] = "END TRANSACTION \"setValueTransaction\"";
constexpr char kSelectCurrent[] =
    "SELECT * FROM ksm_data_v2 WHERE domain=? AND subDomain=? AND key=?";
constexpr char kSelectLegacy[] = "SELECT * FROM ksm_data WHERE domain=? AND subDomain=? AND key=?";
constexpr char kInsert[] =
    "INSERT OR REPLACE INTO ksm_data_v2 (domain, subDomain, key, value) VALUES (?, ?, ?, ?)";

bool prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) ==
         SQLITE_OK;
}

bool bindText(sqlite3_stmt* statement, int index, const String& text) {
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_STATIC) == SQLITE_OK;
}

bool makeSchema(sqlite3* db) {
  for (const char* sql : {kKsdCreateLegacyTable, kKsdCreateCurrentTable, kKsdCreateMetaTable}) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  }
  // The triggers exist once; a second creation would fail with "already exists".
  for (const char* sql : {kKsdCreateMirrorTrigger, kKsdCreateDeleteTrigger}) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  }
  return true;
}

}  // namespace

KeptVaultFloor::~KeptVaultFloor() {
  for (sqlite3_stmt* statement :
       {beginRead_, selectCurrent_, selectLegacy_, endRead_, beginWrite_, insert_, endWrite_}) {
    sqlite3_finalize(statement);
  }
  sqlite3_close(db_);
}

bool KeptVaultFloor::open(const std::string& path, const String& key) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  return sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
         makeSchema(db_) && prepare(db_, kBeginRead, &beginRead_) &&
         prepare(db_, kSelectCurrent, &selectCurrent_) &&
         prepare(db_, kSelectLegacy, &selectLegacy_) && prepare(db_, kEndRead, &endRead_) &&
         prepare(db_, kBeginWrite, &beginWrite_) && prepare(db_, kInsert, &insert_) &&
         prepare(db_, kEndWrite, &endWrite_) && engine_.initialise(key);
}

bool KeptVaultFloor::step(sqlite3_stmt* statement) {
  const int result = sqlite3_step(statement);
  sqlite3_reset(statement);
  return result == SQLITE_DONE;
}

bool KeptVaultFloor::select(sqlite3_stmt* statement, const String& domain, const String& subDomain,
                            const String& key, String* value) {
  bool ok = bindText(statement, 1, domain) && bindText(statement, 2, subDomain) &&
            bindText(statement, 3, key);
  int result = SQLITE_DONE;
  // Every row as a record would hold it: its four columns copied.
  String fields[4];
  while (ok && (result = sqlite3_step(statement)) == SQLITE_ROW) {
    for (int i = 0; i < 4; ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      if (text != nullptr) {
        fields[i].assign(reinterpret_cast<const char*>(text),
                         static_cast<size_t>(sqlite3_column_bytes(statement, i)));
      }
    }
    if (value != nullptr) *value = std::move(fields[3]);
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok && result == SQLITE_DONE;
}

bool KeptVaultFloor::read(const String& domain, const String& subDomain, const String& key,
                          String* plain) {
  String cipher, legacy;
  const bool ok = step(beginRead_) && select(selectCurrent_, domain, subDomain, key, &cipher) &&
                  select(selectLegacy_, domain, subDomain, key, &legacy) && step(endRead_);
  if (!ok) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return !cipher.empty() && engine_.decrypt(cipher, *plain) == kCryptSuccess;
}

bool KeptVaultFloor::write(const String& domain, const String& subDomain, const String& key,
                           const String& plain) {
  String cipher;
  if (engine_.encrypt(plain, cipher) != kCryptSuccess || !step(beginWrite_)) return false;
  bool ok = bindText(insert_, 1, domain) && bindText(insert_, 2, subDomain) &&
            bindText(insert_, 3, key) && bindText(insert_, 4, cipher) &&
            sqlite3_step(insert_) == SQLITE_DONE;
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  ok = ok && step(endWrite_);
  if (!ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

bool fillVaultFile(const std::string& path, int rows) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* count = nullptr;
  ok = ok &&
       sqlite3_prepare_v2(db, "SELECT count(*) FROM ksm_data_v2", -1, &count, nullptr) ==
           SQLITE_OK &&
       sqlite3_step(count) == SQLITE_ROW;
  int have = ok ? sqlite3_column_int(count, 0) : 0;
  sqlite3_finalize(count);
  sqlite3_stmt* insert = nullptr;
  ok = ok && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr) == SQLITE_OK;
  const String value(64, 'A');
  for (; ok && have < rows; ++have) {
    const String key = "default.fill" + std::to_string(have);
    ok = sqlite3_bind_text(insert, 1, "Mirv", -1, SQLITE_STATIC) == SQLITE_OK &&
         sqlite3_bind_text(insert, 2, "fill", -1, SQLITE_STATIC) == SQLITE_OK &&
         bindText(insert, 3, key) && bindText(insert, 4, value) &&
         sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
  }
  sqlite3_finalize(insert);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace bench
