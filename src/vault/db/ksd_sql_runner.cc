#include "vault/db/ksd_sql_runner.h"

#include <sqlite3.h>

#include <cstring>

#include "log/logger.h"
#include "platform/env.h"
#include "vault/db/ksd_kept_statements.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kGeneralFailed[] = "Error could not executeGeneralSQLQuery. error :%d errorMsg: %s";
constexpr char kRecordFailed[] = "Error could not executeGeneralSQLQuery. error :%d errorMsg:%s";
constexpr char kQueryFailed[] = "Sql Query Failed %s.";
constexpr char kRecordInvalidArgs[] = "Invalid arguments to executeKsmDataSQLQuery";
constexpr char kCallbackInvalidArgs[] = "Invalid arguments to sqlKsmDataCallback";

// Frees the error text sqlite3_exec allocates.
struct ExecErrorText {
  ~ExecErrorText() { sqlite3_free(text); }
  char* text = nullptr;
};

int sqlAppendColumnsCallback(void* output, int count, char** texts, char** /*names*/) {
  String* out = static_cast<String*>(output);
  if (out == nullptr) return 0;
  for (int i = 0; i < count; ++i) {
    if (texts[i] != nullptr) out->append(texts[i]);
  }
  return 0;
}

int sqlKsmDataCallback(void* list, int count, char** texts, char** names) {
  if (list == nullptr || names == nullptr || names[0] == nullptr || texts == nullptr ||
      texts[0] == nullptr) {
    processLogger().warn(kTag, "%s", kCallbackInvalidArgs);
    return 0;
  }
  appendKsmRecord(*static_cast<KsmRecordList*>(list), count, texts, names);
  return 0;
}

// The busy rule around one attempt; returns the last SQLite result.
template <typename Attempt>
int withBusyRetries(Attempt attempt) {
  int result = SQLITE_OK;
  for (int i = 0; i < kKsdBusyAttempts; ++i) {
    result = attempt();
    if ((result & 0xff) != SQLITE_BUSY) break;
    platform::env().sleepMillis(kKsdBusySleepMillis);
  }
  return result;
}

KsdStatus reportFailure(sqlite3* connection, int result, const char* format, const char* sql) {
  Logger& log = processLogger();
  log.warn(kTag, format, result, connection ? sqlite3_errmsg(connection) : "");
  log.warn(kTag, kQueryFailed, sql);
  return ksd_statusFromSqlite(result);
}

KsdStatus runExec(sqlite3* connection, const String& sql, sqlite3_callback callback, void* output,
                  const char* failureFormat) {
  const int result = withBusyRetries([&] {
    ExecErrorText error;
    return sqlite3_exec(connection, sql.c_str(), callback, output, &error.text);
  });
  if (result == SQLITE_OK) return kKsdSuccess;
  return reportFailure(connection, result, failureFormat, sql.c_str());
}

// Binds |values| to the prepared |statement| and steps it to its end (busy retried); every
// row (when |records| is given) becomes one record. The statement is left reset, its
// bindings cleared: nothing of the caller's texts is kept past the call.
KsdStatus runPrepared(sqlite3* connection, sqlite3_stmt* statement, const char* sql,
                      const KsdBoundValues& values, KsmRecordList* records) {
  sqlite3_reset(statement);
  int result = SQLITE_OK;
  const std::vector<std::string_view>& views = values.views();
  for (size_t i = 0; i < views.size(); ++i) {
    // The empty text must not be bound as NULL: a view of it may have no data pointer.
    result = sqlite3_bind_text(statement, static_cast<int>(i + 1),
                               views[i].empty() ? "" : views[i].data(),
                               static_cast<int>(views[i].size()), SQLITE_STATIC);
    if (result != SQLITE_OK) {
      sqlite3_clear_bindings(statement);
      return reportFailure(connection, result, kGeneralFailed, sql);
    }
  }
  constexpr int kFewColumns = 8;
  while (true) {
    result = withBusyRetries([&] {
      const int step = sqlite3_step(statement);
      // A busy step must be reset before it is tried again.
      if ((step & 0xff) == SQLITE_BUSY) sqlite3_reset(statement);
      return step;
    });
    if (result != SQLITE_ROW) break;
    if (records == nullptr) continue;
    const int count = sqlite3_column_count(statement);
    const char* fewTexts[kFewColumns];
    const char* fewNames[kFewColumns];
    std::vector<const char*> manyTexts, manyNames;
    const char** texts = fewTexts;
    const char** names = fewNames;
    if (count > kFewColumns) {
      manyTexts.resize(static_cast<size_t>(count));
      manyNames.resize(static_cast<size_t>(count));
      texts = manyTexts.data();
      names = manyNames.data();
    }
    for (int i = 0; i < count; ++i) {
      texts[i] = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      names[i] = sqlite3_column_name(statement, i);
    }
    appendKsmRecord(*records, count, texts, names);
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (result != SQLITE_DONE) return reportFailure(connection, result, kGeneralFailed, sql);
  return kKsdSuccess;
}

}  // namespace

void appendKsmRecord(KsmRecordList& records, int count, const char* const* texts,
                     const char* const* names) {
  KsmRecord record;
  bool anySet = false;
  for (int i = 0; i < count; ++i) {
    if (texts[i] == nullptr || names[i] == nullptr) continue;
    String* field = nullptr;
    if (std::strcmp(names[i], "domain") == 0) field = &record.domain;
    if (std::strcmp(names[i], "subDomain") == 0) field = &record.subDomain;
    if (std::strcmp(names[i], "key") == 0) field = &record.key;
    if (std::strcmp(names[i], "value") == 0) field = &record.value;
    if (field == nullptr) continue;
    *field = texts[i];
    anySet = true;
  }
  if (anySet) records.push_back(std::move(record));
}

KsdStatus executeGeneralSQLQuery(sqlite3* connection, const String& sql, String* output) {
  if (connection == nullptr) return kKsdErrInvalidArgs;
  return runExec(connection, sql, sqlAppendColumnsCallback, output, kGeneralFailed);
}

KsdStatus executeKsmDataSQLQuery(sqlite3* connection, const String& sql, KsmRecordList& records) {
  if (connection == nullptr || sql.empty()) {
    processLogger().warn(kTag, "%s", kRecordInvalidArgs);
    return kKsdErrInvalidArgs;
  }
  return runExec(connection, sql, sqlKsmDataCallback, &records, kRecordFailed);
}

KsdBoundStatement::~KsdBoundStatement() { sqlite3_finalize(statement_); }

KsdStatus KsdBoundStatement::prepare(sqlite3* connection, const char* sql) {
  if (connection == nullptr) return kKsdErrNotInitialized;
  sqlite3_finalize(statement_);
  statement_ = nullptr;
  connection_ = connection;
  sql_ = sql;
  const int result = withBusyRetries(
      [&] { return sqlite3_prepare_v2(connection, sql, -1, &statement_, nullptr); });
  if (result != SQLITE_OK) return reportFailure(connection, result, kGeneralFailed, sql);
  return kKsdSuccess;
}

KsdStatus KsdBoundStatement::run(const KsdBoundValues& values, KsmRecordList* records) {
  if (statement_ == nullptr) return kKsdErrNotInitialized;
  return runPrepared(connection_, statement_, sql_, values, records);
}

KsdStatus ksd_runBoundStatement(sqlite3* connection, const char* sql, const KsdBoundValues& values,
                                KsmRecordList* records) {
  KsdBoundStatement statement;
  const KsdStatus status = statement.prepare(connection, sql);
  return status == kKsdSuccess ? statement.run(values, records) : status;
}

KsdStatus ksd_runKeptStatement(sqlite3* connection, KsdKeptStatements& kept, const char* sql,
                               const KsdBoundValues& values, KsmRecordList* records) {
  if (connection == nullptr) return kKsdErrInvalidArgs;
  sqlite3_stmt* statement = nullptr;
  bool owned = false;
  const int result =
      withBusyRetries([&] { return kept.statement(connection, sql, &statement, &owned); });
  if (result != SQLITE_OK) return reportFailure(connection, result, kGeneralFailed, sql);
  const KsdStatus status = runPrepared(connection, statement, sql, values, records);
  if (owned) sqlite3_finalize(statement);
  return status;
}
