#pragma once
// KsdKeptStatements: the statements of one connection, prepared once
// (SQLITE_PREPARE_PERSISTENT) and kept with it, so that the connection's next use of the
// same SQL text only resets and rebinds them. They travel with their connection: in the
// session while it is open, with the connection while it is kept between handles
// (ksd_idle_connections.h). A statement whose schema changed is prepared again by SQLite
// itself at its next step.
//
// Every kept statement is finalised before its connection is closed (finalizeAll); a set
// asked for another connection than its own forgets its statements first, so that a
// statement never runs on a connection it was not prepared on.
#include <vector>

#include "brumeutils/strings.h"

struct sqlite3;
struct sqlite3_stmt;

class KsdKeptStatements {
 public:
  KsdKeptStatements() = default;
  // Finalises what is still kept.
  ~KsdKeptStatements();
  KsdKeptStatements(KsdKeptStatements&& other) noexcept;
  KsdKeptStatements& operator=(KsdKeptStatements&& other) noexcept;
  KsdKeptStatements(const KsdKeptStatements&) = delete;
  KsdKeptStatements& operator=(const KsdKeptStatements&) = delete;

  // The kept statement of |sql| on |connection| in *statement, prepared now when it is not
  // kept yet: SQLITE_OK, or the failing result of the preparation (*statement null). When
  // the set is full, the statement is prepared without being kept: *owned is then true and
  // the caller finalises it.
  int statement(sqlite3* connection, const char* sql, sqlite3_stmt** statement, bool* owned);

  // Finalises every kept statement. REQUIRES: before the connection is closed.
  void finalizeAll();
  // Forgets every kept statement without touching it (a connection inherited across a
  // fork, never used again).
  void abandon();

  // True when every statement open on |connection| is one of the kept ones and none of
  // them is running: the connection then holds no statement that could hold a lock.
  bool onlyIdleStatementsOn(sqlite3* connection) const;
  // How many statements are kept.
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    String sql;
    sqlite3_stmt* statement;
  };

  sqlite3* connection_ = nullptr;  // the connection the kept statements belong to
  std::vector<Entry> entries_;
};

// At most this many statements are kept per connection (the vault uses fewer).
constexpr size_t kKsdMaxKeptStatements = 48;
