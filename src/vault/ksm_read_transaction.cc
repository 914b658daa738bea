#include "vault/ksm_read_transaction.h"

#include "vault/db/ksd_transactions.h"

namespace {

constexpr char kReadTransaction[] = "getValueTransaction";

}  // namespace

KsmReadTransaction::KsmReadTransaction(KsdSession& session) : session_(session) {
  beginStatus_ = ksd_beginTransaction(session, kKsdBeginImmediateVerb, kReadTransaction);
  if (beginStatus_ != kKsdSuccess) return;
  connection_ = session.connection;
  session.inOuterTransaction = true;
}

KsmReadTransaction::~KsmReadTransaction() {
  if (!ownsConnection()) return;
  session_.inOuterTransaction = false;
  ksd_rollbackTransaction(session_, kReadTransaction);
}

void KsmReadTransaction::end() {
  if (!ownsConnection()) {
    connection_ = nullptr;
    return;
  }
  session_.inOuterTransaction = false;
  if (ksd_endTransaction(session_, kReadTransaction) != kKsdSuccess) {
    ksd_rollbackTransaction(session_, kReadTransaction);
  }
  connection_ = nullptr;
}

bool KsmReadTransaction::ownsConnection() const {
  return connection_ != nullptr && session_.connection == connection_ &&
         session_.inOuterTransaction;
}
