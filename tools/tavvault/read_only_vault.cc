#include "read_only_vault.h"

#include <sqlite3.h>

#include "platform/env.h"
#include "platform/path.h"

namespace tavvault {
namespace {

constexpr int kBusyTimeoutMillis = 2000;
constexpr char kQueryOnly[] = "PRAGMA query_only=1";
constexpr char kCountTables[] = "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?";
constexpr char kSelectMeta[] = "SELECT value FROM ksm_meta WHERE key=?";
constexpr char kCountUserRows[] = "SELECT count(*) FROM ksm_user WHERE key=?";
constexpr char kSelectRows[] = "SELECT domain, subDomain, key, value FROM ";

struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// "file:///..." for an absolute |path|: its separators as "/", a Windows path's drive
// after a "/" of its own ("file:///C:/..."), every other byte that is not unreserved
// percent-encoded, so that no "?", "#" or "%" of the name is read as URI syntax.
std::string readOnlyUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  if (path.empty() || !platform::isPathSeparator(path[0])) uri += '/';
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    const bool drive = c == ':' && i == 1;
    if (plain || drive) {
      uri += static_cast<char>(c);
    } else if (platform::isPathSeparator(static_cast<char>(c))) {
      uri += '/';
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xf];
    }
  }
  return uri + "?mode=ro";
}

String columnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (text == nullptr) return String();
  return String(reinterpret_cast<const char*>(text),
                static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace

std::unique_ptr<ReadOnlyVault> ReadOnlyVault::open(const std::string& path, std::string* reason) {
  // 1. An existing file; a link is followed to the file it names.
  platform::Env& env = platform::env();
  std::string resolved;
  if (env.pathInfo(path).type == platform::PathType::kMissing || !env.realPath(path, &resolved)) {
    *reason = path + ": no such file";
    return nullptr;
  }
  if (env.pathInfo(resolved).type != platform::PathType::kFile) {
    *reason = path + ": not a file";
    return nullptr;
  }
  // 2. Read-only twice over: the URI's mode and the open flag.
  sqlite3* connection = nullptr;
  const int opened = sqlite3_open_v2(readOnlyUri(resolved).c_str(), &connection,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  std::unique_ptr<ReadOnlyVault> vault(new ReadOnlyVault(connection, resolved));
  if (opened != SQLITE_OK) {
    *reason = path + ": cannot be opened (" +
              (connection ? sqlite3_errmsg(connection) : sqlite3_errstr(opened)) + ")";
    return nullptr;
  }
  // 3. A writer's lock is waited for as the extension waits; no statement may write.
  sqlite3_busy_timeout(connection, kBusyTimeoutMillis);
  if (sqlite3_exec(connection, kQueryOnly, nullptr, nullptr, nullptr) != SQLITE_OK) {
    *reason = vault->failure("cannot be made read-only");
    return nullptr;
  }
  return vault;
}

ReadOnlyVault::~ReadOnlyVault() {
  if (connection_ != nullptr) sqlite3_close_v2(connection_);
}

bool ReadOnlyVault::hasTable(const std::string& name, bool* present, std::string* reason) {
  *present = false;
  return query(
      kCountTables, {name},
      [present](sqlite3_stmt* row) { *present = sqlite3_column_int64(row, 0) > 0; }, reason);
}

bool ReadOnlyVault::metaValue(const std::string& key, std::optional<String>* value,
                              std::string* reason) {
  value->reset();
  return query(
      kSelectMeta, {key}, [value](sqlite3_stmt* row) { *value = columnText(row, 0); }, reason);
}

bool ReadOnlyVault::hasUserRow(const std::string& key, bool* present, std::string* reason) {
  *present = false;
  return query(
      kCountUserRows, {key},
      [present](sqlite3_stmt* row) { *present = sqlite3_column_int64(row, 0) > 0; }, reason);
}

bool ReadOnlyVault::forEachRow(const std::string& table,
                               const std::function<void(const StoredRow&)>& visit,
                               std::string* reason) {
  return query(
      kSelectRows + table, {},
      [&visit](sqlite3_stmt* row) {
        visit({columnText(row, 0), columnText(row, 1), columnText(row, 2), columnText(row, 3)});
      },
      reason);
}

bool ReadOnlyVault::query(const std::string& sql, const std::vector<std::string>& texts,
                          const std::function<void(sqlite3_stmt*)>& row, std::string* reason) {
  sqlite3_stmt* prepared = nullptr;
  const int result = sqlite3_prepare_v2(connection_, sql.c_str(), -1, &prepared, nullptr);
  Statement statement(prepared);
  if (result != SQLITE_OK) {
    *reason = failure("cannot be read");
    return false;
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    sqlite3_bind_text(prepared, static_cast<int>(i + 1), texts[i].data(),
                      static_cast<int>(texts[i].size()), SQLITE_TRANSIENT);
  }
  for (;;) {
    const int step = sqlite3_step(prepared);
    if (step == SQLITE_DONE) return true;
    if (step != SQLITE_ROW) {
      *reason = failure("cannot be read");
      return false;
    }
    row(prepared);
  }
}

// The one-line reason for the connection's last error, in the terms a reader acts on.
std::string ReadOnlyVault::failure(const char* what) const {
  const int code = sqlite3_extended_errcode(connection_);
  const std::string message = sqlite3_errmsg(connection_);
  switch (code & 0xff) {
    case SQLITE_NOTADB:
      return path_ + ": not a SQLite database";
    case SQLITE_CORRUPT:
      return path_ + ": a damaged SQLite database (" + message + ")";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return path_ + ": locked by another process (" + message + ")";
    default:
      break;
  }
  if (code == SQLITE_READONLY_ROLLBACK) {
    return path_ +
           ": an unfinished transaction waits in its journal; only a writer (the extension's "
           "next open) can roll it back";
  }
  return path_ + ": " + what + " (" + message + ")";
}

}  // namespace tavvault
