#pragma once
// PreferenceStore: the per-user state of the preferences service. It holds the person
// GUID that scopes non-global values, the writes that arrived before it was known, and
// the lock that serialises every document and vault access of the process.
//
// Scope: "default" for global values, otherwise the person GUID. Plain values live in the
// preference document of (application id, scope); encrypted ones in the vault.
//
// One store exists per initialisation: createInstance() makes it, destroyInstance() drops
// it together with its unexecuted writes. Every operation may be called from any thread,
// and again on a thread that is inside one already (a host that sends a request from its
// log callback): the lock is re-entrant, as the platform's critical section is.
#include <deque>
#include <mutex>

#include "brumeutils/strings.h"
#include "prefs/preference_store_lock.h"

namespace prefs {

struct PendingSetValue {
  NativeString appID;
  NativeString key;
  NativeString value;
  bool encrypted = false;
  bool persist = true;
  bool global = false;  // always false: global writes are never queued
};

class PreferenceStore {
 public:
  // Results of setValue and clearValue.
  static constexpr int kWritten = 1;
  static constexpr int kQueued = 0;
  static constexpr int kFailed = -1;

  // Creates the process-wide store unless it exists; always 1.
  static int createInstance();
  // Drops the queued writes unexecuted and destroys the store; a later createInstance()
  // starts afresh.
  static void destroyInstance();
  // The store, or null when none is created.
  static PreferenceStore* instance();

  // Sets |out| to the stored value, or to |defaultValue| when there is none or it cannot
  // be read. Always 1.
  int copyValue(const NativeString& appID, const NativeString& key,
                const NativeString& defaultValue, NativeString& out, bool encrypted, bool global);
  // kWritten, kQueued (not global and no person GUID yet) or kFailed. |persist| only
  // travels with the request. |value| is taken (moved on to the write or the queue), so
  // that a large value is held once.
  int setValue(const NativeString& appID, const NativeString& key, NativeString value,
               bool encrypted, bool persist, bool global);
  // kWritten (removed, or nothing to remove) or kFailed; without a person GUID a
  // non-global removal fails and is not queued.
  int clearValue(const NativeString& appID, const NativeString& key, bool encrypted, bool global);
  // Replays the queued writes strictly in arrival order (|execute|), or drops them.
  void processPendingRequests(bool execute);
  // Takes |personGuid| as the person's scope. False, and the GUID not taken, when it can
  // never name a document (prefs::canNameDocuments): the queued writes then keep waiting
  // for one that can.
  bool setPersonGuid(const NativeString& personGuid);

  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

 private:
  PreferenceStore();
  ~PreferenceStore();

  // REQUIRES: lock_ held.
  NativeString scopeFor(bool global) const;
  // Writes the queued requests of the person now known before anything else touches
  // that person's values, so that no later request is overtaken by an earlier one.
  // REQUIRES: lock_ held, personGuid_ not empty.
  void replayPendingLocked();

  const NativeString lockName_;
  PreferenceStoreLock lock_;
  NativeString personGuid_;                      // GUARDED_BY(lock_)
  std::deque<PendingSetValue> pendingRequests_;  // GUARDED_BY(lock_)
};

}  // namespace prefs
