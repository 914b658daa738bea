#include "vault/db/ksd_idle_connections.h"
#include "vault/db/ksd_session.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/env.h"

namespace {

struct IdleConnection {
  sqlite3* connection = nullptr;
  String path;
  bool userIdentityEnabled = false;
  sqlite3_vfs* vfs = nullptr;
  uint32_t processId = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t schemaVersion = 0;     // the file's schema cookie when the connection was handed out
  KsdKeptStatements statements;  // its prepared statements, kept with it
};

// The database header: its magic text, the file format versions (1: rollback journal,
// 2: WAL) and the schema cookie, a 4-byte big-endian number.
constexpr int kHeaderBytes = 100;
constexpr char kHeaderMagic[] = "SQLite format 3";  // with its final zero: 16 bytes
constexpr int kWriteVersionAt = 18;
constexpr int kReadVersionAt = 19;
constexpr unsigned char kRollbackJournalFormat = 1;
constexpr int kSchemaCookieAt = 40;

std::mutex g_lock;
std::deque<IdleConnection>& idleConnections() {
  static auto* kept = new std::deque<IdleConnection>();  // outlives every static handle
  return *kept;
}

sqlite3_vfs* vfsOf(sqlite3* connection) {
  sqlite3_vfs* vfs = nullptr;
  if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK) {
    return nullptr;
  }
  return vfs;
}

// A connection inherited from the parent process is never touched: not used, not closed,
// its statements not finalised. Otherwise its statements go first, then the connection.
void closeKept(IdleConnection& kept) {
  if (kept.processId != platform::env().processId()) {
    kept.statements.abandon();
    return;
  }
  kept.statements.finalizeAll();
  sqlite3_close_v2(kept.connection);
}

// Only SQLite's own file systems live as long as the process; one registered by the
// embedding program may be gone by the time a kept connection is closed.
bool builtInFileSystem(sqlite3_vfs* vfs) {
  return vfs != nullptr && (vfs == sqlite3_vfs_find("unix") || vfs == sqlite3_vfs_find("win32"));
}

// No transaction, and no statement but the kept ones, none of them running.
bool idle(const KsdSession& session) {
  return sqlite3_get_autocommit(session.connection) != 0 &&
         session.statements.onlyIdleStatementsOn(session.connection);
}

// A connection SQLite opened read-only (a file this user could only read then) would fail
// every write even after the file's rights are mended.
bool writable(sqlite3* connection) { return sqlite3_db_readonly(connection, "main") == 0; }

// The schema cookie as the file's header holds it, read with one read through the
// connection's own file (no lock: a cookie only grows, and a commit under way shows either
// the old or the new one, as a read under the lock taken a moment earlier or later would).
// Only for a file in the rollback-journal format, the one the vault sets at every open:
// in WAL mode the header may be behind the log, and PRAGMA schema_version is asked instead
// (false here).
bool headerSchemaCookie(sqlite3* connection, int64_t* version) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr) {
    return false;
  }
  unsigned char header[kHeaderBytes];
  if (file->pMethods->xRead(file, header, kHeaderBytes, 0) != SQLITE_OK ||
      std::memcmp(header, kHeaderMagic, sizeof kHeaderMagic) != 0 ||
      header[kWriteVersionAt] != kRollbackJournalFormat ||
      header[kReadVersionAt] != kRollbackJournalFormat) {
    return false;
  }
  const unsigned char* cookie = header + kSchemaCookieAt;  // big-endian
  *version = static_cast<int64_t>((uint32_t{cookie[0]} << 24) | (uint32_t{cookie[1]} << 16) |
                                  (uint32_t{cookie[2]} << 8) | uint32_t{cookie[3]});
  return true;
}

// What can be told without asking the file through the connection.
bool fitFor(const IdleConnection& kept, const KsdSession& session, const String& path,
            const platform::PathInfo& file) {
  return kept.path == path && kept.userIdentityEnabled == session.userIdentityEnabled &&
         kept.processId == platform::env().processId() && kept.vfs == sqlite3_vfs_find(nullptr) &&
         file.type == platform::PathType::kFile && kept.inode != 0 && file.device == kept.device &&
         file.inode == kept.inode;
}

// And what the connection itself says, read into |session| (which holds it now): still
// writable, and the schema as it was (the file's schema cookie, PRAGMA schema_version: it
// changes with every change of the schema, also when the file is rewritten in place with
// another schema), so that the schema step that a kept connection skips has nothing to do.
bool stillAsKept(KsdSession& session, int64_t keptVersion) {
  if (!writable(session.connection)) return false;
  int64_t version = 0;
  if (headerSchemaCookie(session.connection, &version)) {
    session.schemaVersion = version;
    session.schemaVersionKnown = true;
  } else {
    ksd_readSchemaVersion(session);
  }
  return session.schemaVersionKnown && session.schemaVersion == keptVersion;
}

bool keptFor(const String& path) {
  std::lock_guard<std::mutex> guard(g_lock);
  for (const IdleConnection& kept : idleConnections()) {
    if (kept.path == path) return true;
  }
  return false;
}

}  // namespace

bool ksd_resumeIdleConnection(KsdSession& session, const String& path,
                              const platform::PathInfo* lookedAt) {
  // The file is looked at only when a connection on its path is kept at all, and only when
  // the caller has not just looked.
  if (session.connection != nullptr || !keptFor(path)) return false;
  const platform::PathInfo file = lookedAt != nullptr ? *lookedAt : platform::env().pathInfo(path);
  // Taken out under the lock, asked outside it (a question to the file may wait for its
  // lock); the first fit one is handed out, every other one closed.
  std::deque<IdleConnection> onPath;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    std::deque<IdleConnection>& kept = idleConnections();
    for (auto it = kept.begin(); it != kept.end();) {
      if (it->path == path) {
        onPath.push_back(std::move(*it));
        it = kept.erase(it);
      } else {
        ++it;
      }
    }
  }
  bool resumed = false;
  for (IdleConnection& kept : onPath) {
    if (!resumed && fitFor(kept, session, path, file)) {
      // Its statements come along; given back with it when the connection proves unfit.
      session.connection = kept.connection;
      session.statements = std::move(kept.statements);
      if (stillAsKept(session, kept.schemaVersion)) {
        session.openedDevice = kept.device;
        session.openedInode = kept.inode;
        resumed = true;
        continue;
      }
      kept.statements = std::move(session.statements);
      session.connection = nullptr;
      session.schemaVersionKnown = false;
    }
    closeKept(kept);
  }
  if (!resumed) return false;
  session.path = path;
  session.recreatePending = false;
  session.inOuterTransaction = false;
  return true;
}

KsdStatus ksd_releaseSession(KsdSession& session) {
  sqlite3* connection = session.connection;
  // The schema cookie is the one read when the connection was opened or handed out: a
  // change of the schema since then, by anyone, makes the next handle open afresh.
  if (connection == nullptr || session.path.empty() || session.recreatePending ||
      session.inOuterTransaction || !session.schemaVersionKnown || !idle(session) ||
      !builtInFileSystem(vfsOf(connection)) || !writable(connection)) {
    return ksd_closeSession(session);
  }
  IdleConnection kept{connection,
                      session.path,
                      session.userIdentityEnabled,
                      vfsOf(connection),
                      platform::env().processId(),
                      session.openedDevice,
                      session.openedInode,
                      session.schemaVersion,
                      std::move(session.statements)};
  IdleConnection evicted;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    std::deque<IdleConnection>& all = idleConnections();
    if (static_cast<int>(all.size()) >= kKsdMaxIdleConnections) {
      evicted = std::move(all.front());
      all.pop_front();
    }
    all.push_back(std::move(kept));
  }
  if (evicted.connection != nullptr) closeKept(evicted);
  session.connection = nullptr;
  session.schemaVersionKnown = false;
  return kKsdSuccess;
}

void ksd_closeIdleConnections(const String& path) {
  std::deque<IdleConnection> closing;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    std::deque<IdleConnection>& kept = idleConnections();
    for (auto it = kept.begin(); it != kept.end();) {
      if (path.empty() || it->path == path) {
        closing.push_back(std::move(*it));
        it = kept.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (IdleConnection& connection : closing) closeKept(connection);
}

int ksd_idleConnectionCount(const String& path) {
  std::lock_guard<std::mutex> guard(g_lock);
  int count = 0;
  for (const IdleConnection& kept : idleConnections()) {
    if (path.empty() || kept.path == path) ++count;
  }
  return count;
}
