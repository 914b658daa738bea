#pragma once
// VaultWriteExclusion: SQLite's write lock on a vault file, held by a connection of its
// own for as long as the file is being copied, moved aside and replaced by a link. No
// other connection, in this process or another, can commit to the file meanwhile; readers
// still read. A writer that waited for it finds, once it has the lock, that the path no
// longer names its file (ksd_sessionFileMoved) and writes to the file now there.
#include "brumeutils/strings.h"

struct sqlite3;

// How long the move waits for a writer's transaction to end.
constexpr int kWriteExclusionTimeoutMs = 5000;

// The change counter of the SQLite file at |path| (header bytes 24 to 27, which every
// commit with a rollback journal changes), read through SQLite: a descriptor of our own on
// the file, once closed, would drop every POSIX lock this process holds on it. "" when it
// cannot be read.
String vaultChangeCounter(const String& path);

class VaultWriteExclusion {
 public:
  // Opens |path| (never creating it) and begins an immediate transaction on it. A file
  // with a hot journal is rolled back first, as any writer would. Logs a lock that cannot
  // be had.
  explicit VaultWriteExclusion(const String& path);
  // Ends the transaction (it wrote nothing) and closes the connection.
  ~VaultWriteExclusion();
  VaultWriteExclusion(const VaultWriteExclusion&) = delete;
  VaultWriteExclusion& operator=(const VaultWriteExclusion&) = delete;

  bool held() const { return held_; }
  // The file's change counter now (see vaultChangeCounter); "" when not held.
  String changeCounter() const;

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};
