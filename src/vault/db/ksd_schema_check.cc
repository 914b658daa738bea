#include "vault/db/ksd_schema_check.h"

#include <sqlite3.h>

#include <cctype>

#include "log/logger.h"
#include "platform/env.h"
#include "vault/db/ksd_schema_sql.h"
#include "vault/db/ksd_sql_runner.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr int kBusyTimeoutMillis = 2000;
constexpr char kReadSchema[] = "SELECT type, name, tbl_name, sql FROM sqlite_master";
constexpr char kQuickCheck[] = "PRAGMA quick_check";
constexpr char kQuickCheckSound[] = "ok";
constexpr char kCurrentTable[] = "ksm_data_v2";
constexpr char kMirrorTriggerName[] = "Duplicate_from_DUP_to_KSM";
constexpr char kDeleteTriggerName[] = "Delete_from_KSM_for_DUP";
constexpr char kForeignSchema[] =
    "ksm.db holds a %s named %s that the vault does not make: it is not opened as a vault";

String column(sqlite3_stmt* statement, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
  return text != nullptr ? String(text, sqlite3_column_bytes(statement, index)) : String();
}

// |sql| with every run of blanks one space, without blanks and ";" at either end: a
// trigger's stored text compared with the text the vault makes it with.
String normalised(const String& sql) {
  String out;
  for (char c : sql) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  return out;
}

// The program of the trigger |name| in |sql|: what follows its name (SQLite stores "CREATE
// TRIGGER " and the text from the name on, whatever the statement said before it).
String programOf(const String& sql, const String& name) {
  const String text = normalised(sql);
  const size_t at = text.find(name);
  return at == String::npos ? String() : text.substr(at + name.size());
}

// One of the two triggers the vault makes, with the vault's own program.
bool ownTrigger(const String& name, const String& table, const String& sql) {
  if (table != kCurrentTable) return false;
  const char* own = name == kMirrorTriggerName   ? kKsdCreateMirrorTrigger
                    : name == kDeleteTriggerName ? kKsdCreateDeleteTrigger
                                                 : nullptr;
  return own != nullptr && programOf(sql, name) == programOf(own, name) &&
         !programOf(own, name).empty();
}

// Steps |sql| to its end, calling |row| for each row (false from |row| stops with
// SQLITE_DONE); the last SQLite result, finalised. Busy is tried again as the SQL runner
// does (the whole statement, so |row| must bear seeing rows again).
template <typename RowFn>
int stepAll(sqlite3* connection, const char* sql, RowFn row) {
  int result = SQLITE_OK;
  for (int attempt = 0; attempt < kKsdBusyAttempts; ++attempt) {
    if (attempt > 0) platform::env().sleepMillis(kKsdBusySleepMillis);
    sqlite3_stmt* statement = nullptr;
    result = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    if (result == SQLITE_OK) {
      while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!row(statement)) {
          result = SQLITE_DONE;
          break;
        }
      }
    }
    sqlite3_finalize(statement);
    if ((result & 0xff) != SQLITE_BUSY) break;
  }
  return result == SQLITE_DONE ? SQLITE_OK : result;
}

}  // namespace

KsdStatus ksd_checkVaultSchema(sqlite3* connection) {
  bool foreign = false;
  const int result = stepAll(connection, kReadSchema, [&](sqlite3_stmt* statement) {
    const String type = column(statement, 0);
    const String name = column(statement, 1);
    if (type == "view" ||
        (type == "trigger" && !ownTrigger(name, column(statement, 2), column(statement, 3)))) {
      processLogger().warn(kTag, kForeignSchema, type.c_str(), name.c_str());
      foreign = true;
      return false;
    }
    return true;
  });
  if (result != SQLITE_OK) return ksd_statusFromSqlite(result);
  return foreign ? kKsdErrCorrupt : kKsdSuccess;
}

KsdFileState ksd_judgeFile(sqlite3* connection) {
  const KsdStatus schema = ksd_checkVaultSchema(connection);
  if (schema == kKsdErrCorrupt) {
    // Either no readable schema (then the read itself failed) or a foreign one.
    const int readable = stepAll(connection, kReadSchema, [](sqlite3_stmt*) { return true; });
    return readable == SQLITE_OK ? KsdFileState::kNotAVault : KsdFileState::kNotADatabase;
  }
  if (schema != kKsdSuccess) return KsdFileState::kUnknown;
  String verdict;
  const int result = stepAll(connection, kQuickCheck, [&](sqlite3_stmt* statement) {
    verdict = column(statement, 0);
    return false;
  });
  switch (ksd_statusFromSqlite(result)) {
    case kKsdSuccess:
      return verdict == kQuickCheckSound ? KsdFileState::kSound : KsdFileState::kDamaged;
    case kKsdErrCorrupt:
      return (result & 0xff) == SQLITE_NOTADB ? KsdFileState::kNotADatabase
                                              : KsdFileState::kDamaged;
    default:
      return KsdFileState::kUnknown;
  }
}

KsdFileState ksd_judgeFileAt(sqlite3** connection, const String& path) {
  if (*connection == nullptr) {
    if (!platform::env().exists(path)) return KsdFileState::kNotADatabase;
    const int result = sqlite3_open_v2(path.c_str(), connection, SQLITE_OPEN_READWRITE, nullptr);
    if (result != SQLITE_OK) {
      sqlite3_close_v2(*connection);
      *connection = nullptr;
      return (result & 0xff) == SQLITE_NOTADB ? KsdFileState::kNotADatabase
                                              : KsdFileState::kUnknown;
    }
    sqlite3_db_config(*connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(*connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(*connection, kBusyTimeoutMillis);
  }
  return ksd_judgeFile(*connection);
}
