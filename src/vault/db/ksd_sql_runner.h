#pragma once
// The SQL runner every vault statement goes through. Schema statements, transactions,
// counts and metadata reads run as SQL text through sqlite3_exec; statements that carry a
// domain, sub-domain, key or value are prepared and their values bound
// (ksd_runBoundStatement), never pasted into the text.
//
// Busy rule for both: a busy result is retried after a 500 ms sleep, 6 attempts in all, on
// top of SQLite's own busy timeout. Failures log two WARN lines (tag "KSM"): the result
// and SQLite's message, then the statement text.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "brumeutils/strings.h"
#include "vault/db/ksd_status.h"
#include "vault/db/ksm_record.h"

struct sqlite3;
struct sqlite3_stmt;
class KsdKeptStatements;

constexpr int kKsdBusyAttempts = 6;
constexpr int kKsdBusySleepMillis = 500;

// Runs |sql|; appends the text of every column of every row, in order and without
// separators, to |output| when given (a NULL column appends nothing).
KsdStatus executeGeneralSQLQuery(sqlite3* connection, const String& sql, String* output);

// Runs |sql|; appends one record per row to |records| (columns matched by name).
// A missing connection or SQL text: kKsdErrInvalidArgs.
KsdStatus executeKsmDataSQLQuery(sqlite3* connection, const String& sql, KsmRecordList& records);

// The texts bound to a statement's parameters 1..n, seen where they lie (never copied: a
// value may be many megabytes). They must outlive the call they are given to.
class KsdBoundValues {
 public:
  KsdBoundValues() = default;
  KsdBoundValues(const std::vector<String>& values) : views_(values.begin(), values.end()) {}
  KsdBoundValues(std::initializer_list<std::string_view> values) : views_(values) {}
  const std::vector<std::string_view>& views() const { return views_; }

 private:
  std::vector<std::string_view> views_;
};

// Prepares |sql|, binds |values| as text parameters 1..n, and steps it to the end; every
// row (when |records| is given) becomes one record. Finalised on every path.
KsdStatus ksd_runBoundStatement(sqlite3* connection, const char* sql, const KsdBoundValues& values,
                                KsmRecordList* records);

// The same with the statement of |sql| kept in |kept| for |connection| (prepared on its
// first use, reset and rebound at every later one).
KsdStatus ksd_runKeptStatement(sqlite3* connection, KsdKeptStatements& kept, const char* sql,
                               const KsdBoundValues& values, KsmRecordList* records);

// One statement prepared once and run many times, its values bound afresh each time (the
// copy of many records in one transaction). Finalised by the destructor.
class KsdBoundStatement {
 public:
  KsdBoundStatement() = default;
  ~KsdBoundStatement();
  KsdBoundStatement(const KsdBoundStatement&) = delete;
  KsdBoundStatement& operator=(const KsdBoundStatement&) = delete;

  // |sql| must outlive this object.
  KsdStatus prepare(sqlite3* connection, const char* sql);
  // Binds |values| as text parameters 1..n and steps the statement to its end; every row
  // (when |records| is given) becomes one record. The values need only live for the call.
  KsdStatus run(const KsdBoundValues& values, KsmRecordList* records);

 private:
  sqlite3* connection_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  const char* sql_ = "";
};

// The row rule shared by both record readers: a record with every field whose column
// name matches ("domain", "subDomain", "key", "value") exactly; appended when at least
// one field was set. |names| and |texts| have |count| entries; a null text is NULL.
void appendKsmRecord(KsmRecordList& records, int count, const char* const* texts,
                     const char* const* names);
