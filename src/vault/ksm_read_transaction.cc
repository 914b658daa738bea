#include "vault/ksm_read_transaction.h"

#include "vault/db/ksd_moved_file.h"
#include "vault/db/ksd_transactions.h"

namespace {

constexpr char kReadTransaction[] = "getValueTransaction";

}  // namespace

KsmReadTransaction::KsmReadTransaction(KsdSession& session, Kind kind) : session_(session) {
  beginStatus_ = kKsdErrNotInitialized;
  if (kind == kSnapshot) {
    if (session.connection == nullptr) return;
    beginStatus_ = ksd_beginTransaction(session, kKsdBeginVerb, kReadTransaction);
    if (beginStatus_ != kKsdSuccess) return;
    connection_ = session.connection;
    session.inOuterTransaction = true;
    return;
  }
  for (int attempt = 0; attempt < kKsdMaxFileFollows; ++attempt) {
    if (session.connection == nullptr) return;
    beginStatus_ = ksd_beginTransaction(session, kKsdBeginImmediateVerb, kReadTransaction);
    if (beginStatus_ != kKsdSuccess) return;
    // The write lock is held: the reads and rewrites go to the file at the path, never to
    // one moved aside meanwhile.
    if (!ksd_sessionFileMoved(session)) {
      connection_ = session.connection;
      session.inOuterTransaction = true;
      return;
    }
    ksd_rollbackTransaction(session, kReadTransaction);
    beginStatus_ = ksd_reopenFileNowAtPath(session);
    if (beginStatus_ != kKsdSuccess) return;
  }
  // The file kept moving under every attempt.
  beginStatus_ = kKsdErrBusy;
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
