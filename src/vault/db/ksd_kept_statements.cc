#include "vault/db/ksd_kept_statements.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

KsdKeptStatements::~KsdKeptStatements() { finalizeAll(); }

KsdKeptStatements::KsdKeptStatements(KsdKeptStatements&& other) noexcept
    : connection_(other.connection_), entries_(std::move(other.entries_)) {
  other.abandon();
}

KsdKeptStatements& KsdKeptStatements::operator=(KsdKeptStatements&& other) noexcept {
  if (this != &other) {
    finalizeAll();
    connection_ = other.connection_;
    entries_ = std::move(other.entries_);
    other.abandon();
  }
  return *this;
}

int KsdKeptStatements::statement(sqlite3* connection, const char* sql, sqlite3_stmt** statement,
                                 bool* owned) {
  *statement = nullptr;
  *owned = false;
  // Statements of another connection are never run here. Finalising them is not safe
  // either: their connection may be gone.
  if (connection != connection_) {
    abandon();
    connection_ = connection;
  }
  const size_t length = std::strlen(sql);
  for (const Entry& entry : entries_) {
    if (entry.sql.size() == length && std::memcmp(entry.sql.data(), sql, length) == 0) {
      *statement = entry.statement;
      return SQLITE_OK;
    }
  }
  const bool keep = entries_.size() < kKsdMaxKeptStatements;
  const int result = sqlite3_prepare_v3(connection, sql, -1, keep ? SQLITE_PREPARE_PERSISTENT : 0,
                                        statement, nullptr);
  if (result != SQLITE_OK) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
    return result;
  }
  if (keep) {
    entries_.push_back(Entry{String(sql, length), *statement});
  } else {
    *owned = true;
  }
  return SQLITE_OK;
}

void KsdKeptStatements::finalizeAll() {
  for (const Entry& entry : entries_) sqlite3_finalize(entry.statement);
  entries_.clear();
  connection_ = nullptr;
}

void KsdKeptStatements::abandon() {
  entries_.clear();
  connection_ = nullptr;
}

bool KsdKeptStatements::onlyIdleStatementsOn(sqlite3* connection) const {
  for (sqlite3_stmt* open = sqlite3_next_stmt(connection, nullptr); open != nullptr;
       open = sqlite3_next_stmt(connection, open)) {
    if (connection != connection_ || sqlite3_stmt_busy(open) != 0) return false;
    bool kept = false;
    for (const Entry& entry : entries_) kept = kept || entry.statement == open;
    if (!kept) return false;
  }
  return true;
}
