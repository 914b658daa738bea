#include "vault/db/ksd_idle_connections.h"

#include <sqlite3.h>

#include <deque>
#include <mutex>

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
};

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

// A connection inherited from the parent process is never touched: not used, not closed.
void closeKept(const IdleConnection& kept) {
  if (kept.processId == platform::env().processId()) sqlite3_close_v2(kept.connection);
}

// Only SQLite's own file systems live as long as the process; one registered by the
// embedding program may be gone by the time a kept connection is closed.
bool builtInFileSystem(sqlite3_vfs* vfs) {
  return vfs != nullptr && (vfs == sqlite3_vfs_find("unix") || vfs == sqlite3_vfs_find("win32"));
}

bool idle(sqlite3* connection) {
  return sqlite3_get_autocommit(connection) != 0 &&
         sqlite3_next_stmt(connection, nullptr) == nullptr;
}

bool fitFor(const IdleConnection& kept, const KsdSession& session, const String& path,
            const platform::PathInfo& file) {
  return kept.path == path && kept.userIdentityEnabled == session.userIdentityEnabled &&
         kept.processId == platform::env().processId() && kept.vfs == sqlite3_vfs_find(nullptr) &&
         file.type == platform::PathType::kFile && kept.inode != 0 && file.device == kept.device &&
         file.inode == kept.inode;
}

bool keptFor(const String& path) {
  std::lock_guard<std::mutex> guard(g_lock);
  for (const IdleConnection& kept : idleConnections()) {
    if (kept.path == path) return true;
  }
  return false;
}

}  // namespace

bool ksd_resumeIdleConnection(KsdSession& session, const String& path) {
  // The file is looked at only when a connection on its path is kept at all.
  if (session.connection != nullptr || !keptFor(path)) return false;
  const platform::PathInfo file = platform::env().pathInfo(path);
  std::deque<IdleConnection> unfit;
  bool resumed = false;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    std::deque<IdleConnection>& kept = idleConnections();
    for (auto it = kept.begin(); it != kept.end();) {
      if (it->path != path) {
        ++it;
      } else if (!resumed && fitFor(*it, session, path, file)) {
        session.connection = it->connection;
        session.openedDevice = it->device;
        session.openedInode = it->inode;
        resumed = true;
        it = kept.erase(it);
      } else {
        unfit.push_back(*it);
        it = kept.erase(it);
      }
    }
  }
  for (const IdleConnection& connection : unfit) closeKept(connection);
  if (!resumed) return false;
  session.path = path;
  session.recreatePending = false;
  session.inOuterTransaction = false;
  return true;
}

KsdStatus ksd_releaseSession(KsdSession& session) {
  sqlite3* connection = session.connection;
  if (connection == nullptr || session.path.empty() || session.recreatePending ||
      session.inOuterTransaction || !idle(connection) || !builtInFileSystem(vfsOf(connection))) {
    return ksd_closeSession(session);
  }
  IdleConnection kept{connection,
                      session.path,
                      session.userIdentityEnabled,
                      vfsOf(connection),
                      platform::env().processId(),
                      session.openedDevice,
                      session.openedInode};
  IdleConnection evicted;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    std::deque<IdleConnection>& all = idleConnections();
    if (static_cast<int>(all.size()) >= kKsdMaxIdleConnections) {
      evicted = all.front();
      all.pop_front();
    }
    all.push_back(kept);
  }
  if (evicted.connection != nullptr) closeKept(evicted);
  session.connection = nullptr;
  return kKsdSuccess;
}

void ksd_closeIdleConnections(const String& path) {
  std::deque<IdleConnection> closing;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    std::deque<IdleConnection>& kept = idleConnections();
    for (auto it = kept.begin(); it != kept.end();) {
      if (path.empty() || it->path == path) {
        closing.push_back(*it);
        it = kept.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const IdleConnection& connection : closing) closeKept(connection);
}
