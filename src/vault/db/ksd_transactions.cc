#include "vault/db/ksd_transactions.h"

#include "log/logger.h"
#include "vault/db/ksd_sql_runner.h"

namespace {

constexpr char16_t kWideTag[] = u"KSM";
constexpr char kTag[] = "KSM";
constexpr char16_t kNotInitialized[] = u"KSM db is not initialized in ksd_beginTransaction";
constexpr char kInvalidArgs[] = "Invalid arguments to ksd begin transaction";
constexpr char kRollbackVerb[] = "ROLLBACK TRANSACTION ";
constexpr char kEndVerb[] = "END TRANSACTION ";

KsdStatus runTransactionVerb(KsdSession& session, const String& verb, const String& name) {
  if (session.connection == nullptr) {
    processLogger().warn(kWideTag, kNotInitialized);
    return kKsdErrNotInitialized;
  }
  if (verb.empty() || name.empty()) {
    processLogger().warn(kTag, "%s", kInvalidArgs);
    return kKsdErrInvalidArgs;
  }
  // Kept with the connection, as its other statements are: a transaction is begun and
  // ended at every operation.
  const String sql = verb + "\"" + name + "\"";
  return ksd_runKeptStatement(session.connection, session.statements, sql.c_str(), KsdBoundValues(),
                              nullptr);
}

}  // namespace

KsdStatus ksd_beginTransaction(KsdSession& session, const String& verb, const String& name) {
  return runTransactionVerb(session, verb, name);
}

KsdStatus ksd_rollbackTransaction(KsdSession& session, const String& name) {
  return runTransactionVerb(session, kRollbackVerb, name);
}

KsdStatus ksd_endTransaction(KsdSession& session, const String& name) {
  return runTransactionVerb(session, kEndVerb, name);
}

KsdStatus KsdTransactionGuard::begin(const String& verb) {
  const KsdStatus status = ksd_beginTransaction(session_, verb, name_);
  active_ = status == kKsdSuccess;
  return status;
}

KsdStatus KsdTransactionGuard::end() {
  const KsdStatus status = ksd_endTransaction(session_, name_);
  if (status == kKsdSuccess) active_ = false;
  return status;
}

KsdStatus KsdTransactionGuard::rollback() {
  if (!active_) return kKsdSuccess;
  active_ = false;
  return ksd_rollbackTransaction(session_, name_);
}
