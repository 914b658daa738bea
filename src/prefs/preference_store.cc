#include "prefs/preference_store.h"

#include <atomic>
#include <utility>

#include "config/host_log.h"
#include "prefs/document_names.h"
#include "prefs/failure_reason.h"
#include "prefs/preference_documents.h"
#include "prefs/vault_preferences.h"

namespace prefs {
namespace {

constexpr char16_t kLockName[] = u"Mirv.PREF.COREEXT.LOCK.ID";

constexpr char16_t kAlreadyExists[] = u"createInstance - instance already exists";
constexpr char16_t kInstanceCreated[] = u"createInstance - instance created";
constexpr char16_t kCopyValueLine[] = u"copyValue for %s <> %s <> %d";
constexpr char16_t kSetValueLine[] = u"setValue for %s <> %s <> %d <> %d";
constexpr char16_t kClearValueLine[] = u"clearValue for %s <> %s";
constexpr char16_t kQueueing[] =
    u"Global flag is false and pguid is not yet set. Queueing the setValue request";
constexpr char16_t kIgnoring[] = u"Global flag is false and pguid is not yet set. Ignoring request";
constexpr char16_t kRefusedPersonGuid[] =
    u"Refused person GUID '%s': it cannot name a preference document";
constexpr char16_t kReplayFailed[] =
    u"Processing pengin setValue requests. Failed to setValue for key = %s";

constexpr char16_t kSetValueName[] = u"SetValue";
constexpr char16_t kClearValueName[] = u"ClearValue";
constexpr char16_t kQueuedReason[] =
    u"not global and no person GUID yet: queued until SetPersonGuid, dropped at finalize";
constexpr char16_t kNotQueuedReason[] = u"not global and no person GUID yet: not queued";
constexpr char16_t kUnnamedReason[] = u"the application id cannot name a preference document";
constexpr char16_t kDocumentReason[] =
    u"the preference document could not be changed (the host log says why)";
constexpr char16_t kVaultReason[] = u"the vault could not be changed (this log says why)";

std::mutex g_instanceLock;  // serialises creation and destruction
std::atomic<PreferenceStore*> g_instance{nullptr};

bool writeValue(const NativeString& appID, const NativeString& scope, const NativeString& key,
                NativeString&& value, bool encrypted) {
  return encrypted ? writeVaultValue(appID, scope, key, std::move(value))
                   : storePreference(appID, scope, key, value);
}

bool removeValue(const NativeString& appID, const NativeString& scope, const NativeString& key,
                 bool encrypted) {
  return encrypted ? deleteVaultValue(appID, scope, key) : removePreference(appID, scope, key);
}

// Logs why a write or removal of |appID| that was not done failed.
void logChangeFailed(const char16_t* message, const NativeString& appID, bool encrypted) {
  if (encrypted) {
    logFailureReason(message, kVaultReason);
  } else {
    logFailureReason(message, isFileNameComponent(appID) ? kDocumentReason : kUnnamedReason);
  }
}

}  // namespace

int PreferenceStore::createInstance() {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  if (g_instance.load() != nullptr) {
    hostLog(brume::kLogDebug, u"", kAlreadyExists);
    return 1;
  }
  g_instance.store(new PreferenceStore());
  hostLog(brume::kLogDebug, u"", kInstanceCreated);
  return 1;
}

void PreferenceStore::destroyInstance() {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  PreferenceStore* store = g_instance.exchange(nullptr);
  if (store == nullptr) return;
  store->processPendingRequests(false);
  delete store;
  closeIdleVaultConnections();
}

PreferenceStore* PreferenceStore::instance() { return g_instance.load(); }

PreferenceStore::PreferenceStore() : lockName_(kLockName) {}

PreferenceStore::~PreferenceStore() = default;

NativeString PreferenceStore::scopeFor(bool global) const {
  return global ? NativeString(kGlobalScope) : personGuid_;
}

int PreferenceStore::copyValue(const NativeString& appID, const NativeString& key,
                               const NativeString& defaultValue, NativeString& out, bool encrypted,
                               bool global) {
  hostLog(brume::kLogTrace, u"", kCopyValueLine, appID.c_str(), key.c_str(), encrypted ? 1 : 0);
  std::lock_guard<PreferenceStoreLock> guard(lock_);
  // Without a person GUID a non-global read uses the empty scope and so finds nothing.
  if (!global && !personGuid_.empty()) replayPendingLocked();
  const NativeString scope = scopeFor(global);
  if (encrypted) {
    NativeString value;
    out = readVaultValue(appID, scope, key, value) ? value : defaultValue;
  } else {
    // A read that finds nothing leaves the default in place.
    out = defaultValue;
    readPreference(appID, scope, key, out);
  }
  return 1;
}

int PreferenceStore::setValue(const NativeString& appID, const NativeString& key,
                              NativeString value, bool encrypted, bool persist, bool global) {
  hostLog(brume::kLogTrace, u"", kSetValueLine, appID.c_str(), key.c_str(), encrypted ? 1 : 0,
          persist ? 1 : 0);
  std::lock_guard<PreferenceStoreLock> guard(lock_);
  if (!global && personGuid_.empty()) {
    hostLog(brume::kLogWarn, u"", kQueueing);
    logFailureReason(kSetValueName, kQueuedReason);
    pendingRequests_.push_back(
        PendingSetValue{appID, key, std::move(value), encrypted, persist, false});
    return kQueued;
  }
  if (!global) replayPendingLocked();
  if (writeValue(appID, scopeFor(global), key, std::move(value), encrypted)) return kWritten;
  logChangeFailed(kSetValueName, appID, encrypted);
  return kFailed;
}

int PreferenceStore::clearValue(const NativeString& appID, const NativeString& key, bool encrypted,
                                bool global) {
  hostLog(brume::kLogTrace, u"", kClearValueLine, appID.c_str(), key.c_str());
  std::lock_guard<PreferenceStoreLock> guard(lock_);
  if (!global && personGuid_.empty()) {
    hostLog(brume::kLogWarn, u"", kIgnoring);
    logFailureReason(kClearValueName, kNotQueuedReason);
    return kFailed;
  }
  if (!global) replayPendingLocked();
  if (removeValue(appID, scopeFor(global), key, encrypted)) return kWritten;
  logChangeFailed(kClearValueName, appID, encrypted);
  return kFailed;
}

void PreferenceStore::processPendingRequests(bool execute) {
  std::lock_guard<PreferenceStoreLock> guard(lock_);
  if (!execute) {
    pendingRequests_.clear();
    return;
  }
  // Without a person GUID a replayed write would only be queued again.
  if (!personGuid_.empty()) replayPendingLocked();
}

void PreferenceStore::replayPendingLocked() {
  while (!pendingRequests_.empty()) {
    PendingSetValue request = std::move(pendingRequests_.front());
    pendingRequests_.pop_front();
    hostLog(brume::kLogTrace, u"", kSetValueLine, request.appID.c_str(), request.key.c_str(),
            request.encrypted ? 1 : 0, request.persist ? 1 : 0);
    if (!writeValue(request.appID, personGuid_, request.key, std::move(request.value),
                    request.encrypted)) {
      hostLog(brume::kLogError, u"", kReplayFailed, request.key.c_str());
    }
  }
}

bool PreferenceStore::setPersonGuid(const NativeString& personGuid) {
  if (!canNameDocuments(personGuid)) {
    hostLog(brume::kLogWarn, u"", kRefusedPersonGuid, personGuid.c_str());
    return false;
  }
  std::lock_guard<PreferenceStoreLock> guard(lock_);
  personGuid_ = personGuid;
  return true;
}

}  // namespace prefs
