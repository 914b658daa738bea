#pragma once
// The immediate transaction a read holds around its selects and the rewrites of its
// reconciliation; the record writes join it (KsdSession::inOuterTransaction). A recovery
// that closes the connection ends it; nothing is then left to end.
#include "vault/db/ksd_session.h"

class KsmReadTransaction {
 public:
  // Begins at once (the runner's busy retries included). When it cannot begin (busy, no
  // connection) it is not active and the read must not go on: its rewrites could undo a
  // change another process made between its selects.
  // Once it holds the write lock it makes sure the session is on the file at its path
  // (ksd_sessionFileMoved), opening that file first when it is not.
  explicit KsmReadTransaction(KsdSession& session);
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
