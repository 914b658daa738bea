#pragma once
// KsmLibRef, the vault handle: one session on the vault file, opened by ksm_createLibRef
// and closed by ksm_freeLibRef, used by one thread at a time. The preference store opens
// one per vault operation.
#include "brumeutils/strings.h"
#include "platform/env.h"
#include "vault/db/ksd_session_state.h"
#include "vault/db/ksd_status.h"
#include "vault/ksm_api.h"

// A COM initialisation of the creating thread, given back exactly when one was taken: a
// thread already in another apartment takes none, and uninitialising then would release
// the host's own.
class ComReference {
 public:
  explicit ComReference(platform::ComInitResult result)
      : held_(result == platform::ComInitResult::kOk ||
              result == platform::ComInitResult::kAlreadyInitialised) {}
  ~ComReference() {
    if (held_) platform::env().comUninitialize();
  }
  ComReference(const ComReference&) = delete;
  ComReference& operator=(const ComReference&) = delete;

 private:
  bool held_ = false;
};

// The value a size call of ksm_getValueForKey found, kept for the read call that follows
// on the same handle, so that the two calls agree even when another process writes the
// value between them.
// The plain text is wiped (overwritten where it lies) whenever it is let go: when the read
// call took it, when a change through the handle drops it, and when the handle is freed.
class KsmPendingRead {
 public:
  KsmPendingRead() = default;
  ~KsmPendingRead() { clear(); }
  KsmPendingRead(const KsmPendingRead&) = delete;
  KsmPendingRead& operator=(const KsmPendingRead&) = delete;

  // Keeps |value| (moved in, so that no other copy of it is left) for the read call.
  void hold(const char* domain, const char* subDomain, const char* key, String&& value);
  // Wipes the value and forgets it all. The value's buffer stays with the object.
  void clear();
  bool matches(const char* d, const char* s, const char* k) const {
    return held_ && domain_ == d && subDomain_ == s && key_ == k;
  }
  const String& value() const { return value_; }

 private:
  String domain_, subDomain_, key_;
  String value_;
  bool held_ = false;
};

struct KsmLibRef {
  explicit KsmLibRef(platform::ComInitResult comInit) : com(comInit) {}

  KsdSession session;  // connection, path, userIdentityEnabled, recreatePending, userKeyList
  String location;     // the database location chosen at creation
  ComReference com;    // released with the handle, on every path
  KsmPendingRead pendingRead;  // dropped by every change made through the handle
};

// Whether a failed database call was dealt with (file reopened, recreated, or a
// permission failure already recovered) so that the call is to be made once more.
bool _ksm_handle_KSDReturnedStatus(KsmLibRef* ref, KsdStatus status);
