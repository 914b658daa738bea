#pragma once
// The transactions a read holds around its selects. A snapshot is deferred: the selects see
// one state of the file and take only SQLite's shared lock, so readers in other processes
// do not exclude each other. A read whose reconciliation must rewrite records redoes its
// selects and the rewrites in one immediate transaction; the record writes join it
// (KsdSession::inOuterTransaction). A recovery that closes the connection ends either; nothing
// is then left to end.
#include "vault/db/ksd_session_state.h"
#include "vault/db/ksd_status.h"

class KsmReadTransaction {
 public:
  enum Kind {
    kSnapshot,    // deferred: the selects alone, no write lock
    kForRewrite,  // immediate: the selects and the rewrites of the reconciliation
  };

  // Begins at once (for kForRewrite the runner's busy retries included). When it cannot
  // begin (busy, no connection) it is not active and the read must not go on: its rewrites
  // could undo a change another process made between its selects.
  // A kForRewrite transaction, once it holds the write lock, makes sure the session is on
  // the file at its path (ksd_sessionFileMoved), opening that file first when it is not.
  KsmReadTransaction(KsdSession& session, Kind kind);
  // Rolls back what was not ended.
  ~KsmReadTransaction();
  KsmReadTransaction(const KsmReadTransaction&) = delete;
  KsmReadTransaction& operator=(const KsmReadTransaction&) = delete;

  bool active() const { return connection_ != nullptr; }
  // Why it could not begin (kKsdSuccess when it began).
  KsdStatus beginStatus() const { return beginStatus_; }

  // Commits the rewrites; a failed commit is rolled back.
  void end();

 private:
  bool ownsConnection() const;
  KsdSession& session_;
  sqlite3* connection_ = nullptr;  // the connection it began on; null when inactive
  KsdStatus beginStatus_ = kKsdSuccess;
};
