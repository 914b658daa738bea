// Creating and freeing vault handles, and the status handler that decides on recovery.
#include "vault/ksm_lib_ref.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "log/logger.h"
#include "util/file_attributes.h"
#include "util/file_utils.h"
#include "util/native_conversions.h"
#include "vault/db/ksd_idle_connections.h"
#include "vault/db/ksd_key_store.h"
#include "vault/db/ksd_recovery.h"
#include "vault/db/ksd_session.h"
#include "vault/ksm_key_set.h"
#include "vault/ksm_location.h"
#include "vault/ksm_vault_files.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kWideTag[] = u"KSM";
constexpr char kCreated[] = "new ksm ref created with ref=%p";
constexpr char kNoDefaultPath[] = "failed in getting default prefsFilePath ";
constexpr char kNoPath[] = "Failed to get pref file path...in ksm_createLibRef";
constexpr char16_t kPathNotConvertible[] = u"Failed in converting ksm db path from string to wide";
constexpr char16_t kRecreating[] =
    u"ksm.db could not be opened (status %d) and was deleted or moved aside; creating a new one";
constexpr char kOpenFailed[] = "Failed opening ksm database session in ksm_createLibRef";
constexpr char kOpened[] = "Successfully opened ksm session, db location:%s in ksm_createLibRef";
constexpr char16_t kCloseFailed[] =
    u"Failed in closing ksm db session, ksm can not be released in ksm_freeLibRef";
constexpr char16_t kHandlerCalled[] = u"_ksm_handle_KSDReturnedStatus called with ksdStatus as:%d";
constexpr char16_t kConsumeFailed[] =
    u"ksd_consumeRecreatedDB returned failure in _ksm_handle_KSDReturnedStatus";
constexpr char16_t kNotAuthorized[] =
    u"Operation is not authorized. Updating error code to kKsdErrAuth.";
constexpr char16_t kRecreateFailed[] =
    u"ksd_tryDBDeleteRecreate returned failure in _ksm_handle_KSDReturnedStatus";

std::atomic<bool> g_userIdentityEnabled{false};

// The session on |ref|'s location, with one fresh start when the failed file is
// gone (it was damaged or kept this user out, and the open deleted it).
KsdStatus ksd_openSession(KsmLibRef& ref) {
  KsdSession& session = ref.session;
  // A write that finds its file moved follows the vault's own link only.
  session.userIdentityEnabled = g_userIdentityEnabled;
  session.locate = &vaultFileAt;
  NativeString widePath;
  if (!utilConvertCharsToNative(ref.location.c_str(), widePath)) {
    processLogger().info(kWideTag, kPathNotConvertible);
    return kKsdErrFailed;
  }
  // Open the file, its attributes plain first when it is there; created when it is not.
  // The location's look at the file, when it saw the file itself, tells both: a file that
  // is not read-only has plain attributes already.
  const bool looked =
      session.lookedAtPath == ref.location && session.lookedAt.type == platform::PathType::kFile;
  KsdStatus status;
  const bool existed = looked || utilFileExists(widePath);
  if (existed) {
    if (!looked || session.lookedAt.readOnly) {
      session.lookedAtPath.clear();  // what it saw is about to change
      setFileAttributesToDefault(ref.location);
    }
    status = ksd_initDbWithPath(session, ref.location, false);
  } else {
    status = ksd_initDbWithPath(session, ref.location, true);
  }
  // Once more only when the failed open took away the file that was there (no database,
  // or no vault of ours). A file still there failed for another reason (busy, I/O): it is
  // kept; and when nothing was there, a second try would fail the same way.
  if (status != kKsdSuccess && existed && !utilFileExists(widePath)) {
    processLogger().info(kWideTag, kRecreating, status);
    status = ksd_initDbWithPath(session, ref.location, true);
  }
  return status;
}

}  // namespace

KsmLibRef* ksm_createLibRef() {
  // COM for this thread, held by the handle.
  const platform::ComInitResult com = platform::env().comInitialize();
  if (com == platform::ComInitResult::kFailed) return nullptr;
  // The handle.
  Logger& log = processLogger();
  std::unique_ptr<KsmLibRef> ref = std::make_unique<KsmLibRef>(com);
  log.trace(kTag, kCreated, static_cast<void*>(ref.get()));
  // The per-user identity switch, read once for this handle and its sessions.
  g_userIdentityEnabled = ksm_readUserIdentitySwitch();
  const bool userIdentity = g_userIdentityEnabled;
  // Where the vault file is.
  platform::PathInfo lookedAt;
  if (!ksm_computeLocation(userIdentity, &ref->location, &lookedAt)) {
    log.error(kTag, "%s", kNoDefaultPath);
    log.error(kTag, "%s", kNoPath);
    return nullptr;
  }
  // Its look at the file serves the open as well.
  if (lookedAt.type == platform::PathType::kFile) {
    ref->session.lookedAtPath = ref->location;
    ref->session.lookedAt = lookedAt;
  }
  // The keys before the first open too: an upgrade during the open copies legacy records
  // only under keys that exist.
  ksm_generateKeySet(ref->session, userIdentity);
  // Open the session on it.
  if (ksd_openSession(*ref) != kKsdSuccess) {
    log.error(kTag, "%s", kOpenFailed);
    return nullptr;
  }
  // The keys again with the file open when its user key table decides them (per-user
  // identity); otherwise the generation before the open made all there is to make.
  if (userIdentity) ksm_generateKeySet(ref->session, userIdentity);
  log.trace(kTag, kOpened, ref->location.c_str());
  return ref.release();
}

void KsmPendingRead::hold(const char* domain, const char* subDomain, const char* key,
                          String&& value) {
  clear();
  domain_ = domain;
  subDomain_ = subDomain;
  key_ = key;
  value_ = std::move(value);
  held_ = true;
}

void KsmPendingRead::clear() {
  // Through a volatile pointer to memset, so that the stores are not dropped as dead
  // (and a large value is wiped at memset's pace, not a byte at a time).
  static void* (*const volatile wipe)(void*, int, size_t) = std::memset;
  if (!value_.empty()) wipe(&value_[0], 0, value_.size());
  value_.clear();
  held_ = false;
}

int ksm_freeLibRef(KsmLibRef** ref) {
  // No handle, nothing to release.
  if (ref == nullptr || *ref == nullptr) return 0;
  // A handle whose connection stays open is not freed: nothing leaks behind it. An
  // idle connection is kept for the next handle instead of being closed.
  if (ksd_releaseSession((*ref)->session) != kKsdSuccess) {
    processLogger().error(kWideTag, kCloseFailed);
    return -1;
  }
  // The handle's COM reference goes with it.
  delete *ref;
  *ref = nullptr;
  return 0;
}

void ksm_closeIdleSessions() { ksd_closeIdleConnections(); }

bool ksm_hasMachineBoundKey() { return !vaultKeys().key2.empty(); }

bool _ksm_handle_KSDReturnedStatus(KsmLibRef* ref, KsdStatus status) {
  Logger& log = processLogger();
  // The status that failed an operation decides whether it is worth one retry.
  log.info(kWideTag, kHandlerCalled, status);
  if (ref == nullptr) return false;
  switch (status) {
    // A session left closed: retried when a pending recreation now opens.
    case kKsdErrNotInitialized:
      if (ksd_consumeRecreatedDB(ref->session) == kKsdSuccess) return true;
      log.info(kWideTag, kConsumeFailed);
      return false;
    // The failing write has already recreated the file.
    case kKsdErrAuth:
      log.info(kWideTag, kNotAuthorized);
      return true;
    // A damaged file: retried when it is deleted and made anew.
    case kKsdErrCorrupt:
      if (ksd_tryDBDeleteRecreate(ref->session) == kKsdSuccess) return true;
      log.info(kWideTag, kRecreateFailed);
      return false;
    // Anything else fails for good.
    default:
      return false;
  }
}
