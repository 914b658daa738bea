#pragma once
// Named transactions: the verb text followed by the name in double quotes.
#include "brumeutils/strings.h"
#include "vault/db/ksd_session_state.h"
#include "vault/db/ksd_status.h"

constexpr char kKsdBeginVerb[] = "BEGIN TRANSACTION ";
// Takes the write lock at once, so that what is read inside stays true until the end.
constexpr char kKsdBeginImmediateVerb[] = "BEGIN IMMEDIATE TRANSACTION ";
constexpr char kKsdSetValueTransaction[] = "setValueTransaction";
constexpr char kKsdCreateDbTransaction[] = "CREATE DB";

// No connection: kKsdErrNotInitialized; an empty verb or name: kKsdErrInvalidArgs; otherwise the
// runner's status.
KsdStatus ksd_beginTransaction(KsdSession& session, const String& verb, const String& name);
KsdStatus ksd_rollbackTransaction(KsdSession& session, const String& name);
KsdStatus ksd_endTransaction(KsdSession& session, const String& name);

// Rolls the named transaction back when it is left without ksd_endTransaction, so that
// every early return of a schema or record step leaves no transaction open.
class KsdTransactionGuard {
 public:
  KsdTransactionGuard(KsdSession& session, String name) : session_(session), name_(name) {}
  ~KsdTransactionGuard() {
    if (active_) ksd_rollbackTransaction(session_, name_);
  }
  KsdTransactionGuard(const KsdTransactionGuard&) = delete;
  KsdTransactionGuard& operator=(const KsdTransactionGuard&) = delete;

  // Begins with |verb|; the guard is active only when that worked.
  KsdStatus begin(const String& verb = kKsdBeginVerb);
  // Ends the transaction. A failed end is rolled back (by the destructor) and reported.
  KsdStatus end();
  // Rolls back now (when active) and reports how that went.
  KsdStatus rollback();

 private:
  KsdSession& session_;
  String name_;
  bool active_ = false;
};
