#include "vault/db/ksd_recovery.h"

#include "log/logger.h"
#include "vault/db/ksd_file_safety.h"
#include "vault/db/ksd_records.h"
#include "vault/db/ksd_salvage.h"
#include "vault/db/ksd_schema_check.h"
#include "vault/db/ksd_session.h"

namespace {

constexpr char16_t kTag[] = u"KSM";
constexpr char kNarrowTag[] = "KSM";
constexpr char kDummyDomain[] = "DummyDomain";
constexpr char kDummySubDomain[] = "DummySubDomain";
constexpr char kDummyKey[] = "DummyKey";
constexpr char kDummyValue[] = "QlbelFgjzf";
constexpr char16_t kDummyFailed[] = u"Failed to delete dummy record entered in ksm.db";
constexpr char16_t kNotInitialized[] = u"KSM db is not initialized in ksd_tryDBDeleteRecreate";
constexpr char16_t kCloseFailed[] =
    u"KSM db session closing failed in ksd_tryDBDeleteRecreate with ksdStatus: %d ";
constexpr char16_t kDeleted[] =
    u"Deleted corrupted ksm.db file successfully in ksd_tryDBDeleteRecreate";
constexpr char16_t kRecreateFailed[] =
    u"failed in recreating DB after corrupted DB deletion in ksd_tryDBDeleteRecreate";
constexpr char16_t kNotDeleted[] =
    u"Deletion of corrup ksm.db file failed in ksd_tryDBDeleteRecreate - there might be other "
    u"open handles";
constexpr char16_t kNothingPending[] =
    u"Sqlite db is already properly initialized so ksd_consumeRecreatedDB is a no-op";
constexpr char16_t kReopenFailed[] = u"failed in ksd_initDbWithPath in ksd_consumeRecreatedDB";
constexpr char kNotAVault[] = "ksm.db at %s is not a vault: moved aside as %s";
constexpr char kLeftAsItIs[] =
    "ksm.db at %s failed as damaged, but its check finds it sound or cannot be made: it is left "
    "as it is and opened again at the next use";

}  // namespace

KsdStatus ksd_testWithDummyRecord(KsdSession& session) {
  const KsdStatus status =
      ksd_setValueWithFields(session, kDummyDomain, kDummySubDomain, kDummyKey, kDummyValue);
  KsdStatus deleted = status;
  if (status == kKsdSuccess) {
    deleted = ksd_deleteRecordWithFields(session, kDummyDomain, kDummySubDomain, kDummyKey);
  }
  if (status != kKsdSuccess || deleted != kKsdSuccess) processLogger().info(kTag, kDummyFailed);
  return status;
}

KsdStatus ksd_tryDBDeleteRecreate(KsdSession& session) {
  Logger& log = processLogger();
  // A session already closed (a recreation left pending) still knows its file.
  if (session.connection == nullptr && session.path.empty()) {
    log.warn(kTag, kNotInitialized);
    return kKsdErrNotInitialized;
  }
  // Only a file that is no database is deleted: damaged pages have the readable records
  // carried into a fresh file, a file that is no vault of ours is moved aside, and a file
  // that its check finds sound is left for the next use to open again.
  switch (ksd_judgeFileAt(&session.connection, session.path)) {
    case KsdFileState::kDamaged: {
      KsdStatus status = ksd_replaceWithReadableRecords(session, session.path, KsdKeepAs::kDamaged);
      if (status == kKsdSuccess) status = ksd_initDbWithPath(session, session.path, false);
      session.recreatePending = status != kKsdSuccess;
      if (status != kKsdSuccess) log.info(kTag, kRecreateFailed);
      return status;
    }
    case KsdFileState::kNotAVault: {
      KsdStatus closed = ksd_closeSession(session);
      String aside;
      if (closed == kKsdSuccess &&
          ksd_moveFileAside(session, session.path, KsdKeepAs::kDamaged, &aside)) {
        if (!aside.empty()) log.info(kNarrowTag, kNotAVault, session.path.c_str(), aside.c_str());
        session.recreatePending = false;
        return ksd_initDbWithPath(session, session.path, true);
      }
      session.recreatePending = true;
      return closed != kKsdSuccess ? closed : kKsdErrFailed;
    }
    case KsdFileState::kSound:
    case KsdFileState::kUnknown: {
      const KsdStatus closed = ksd_closeSession(session);
      session.recreatePending = true;
      log.warn(kNarrowTag, kLeftAsItIs, session.path.c_str());
      return closed != kKsdSuccess ? closed : kKsdErrCorrupt;
    }
    case KsdFileState::kNotADatabase:
      break;
  }
  // Close the connection before its file goes.
  KsdStatus closed = kKsdSuccess;
  if (session.connection != nullptr) {
    closed = ksd_closeSession(session);
    if (closed != kKsdSuccess) log.warn(kTag, kCloseFailed, closed);
  }
  // Delete and create anew, never a file that another process has put in its place meanwhile.
  if (closed == kKsdSuccess && ksd_deleteSessionFile(session, session.path)) {
    log.info(kTag, kDeleted);
    session.recreatePending = false;
    const KsdStatus status = ksd_initDbWithPath(session, session.path, true);
    if (status != kKsdSuccess) log.info(kTag, kRecreateFailed);
    return status;
  }
  // Not deleted: the recreation is tried again at the next use.
  session.recreatePending = true;
  log.info(kTag, kNotDeleted);
  return closed != kKsdSuccess ? closed : kKsdErrFailed;
}

KsdStatus ksd_consumeRecreatedDB(KsdSession& session) {
  // Nothing pending.
  if (!session.recreatePending) {
    processLogger().trace(kTag, kNothingPending);
    return kKsdSuccess;
  }
  // First open the file again: it may have come back sound.
  if (ksd_initDbWithPath(session, session.path, false) == kKsdSuccess &&
      ksd_testWithDummyRecord(session) == kKsdSuccess) {
    session.recreatePending = false;
    return kKsdSuccess;
  }
  // Still not usable: delete and create it anew.
  processLogger().trace(kTag, kReopenFailed);
  return ksd_tryDBDeleteRecreate(session);
}
