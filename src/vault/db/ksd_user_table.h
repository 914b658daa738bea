#pragma once
// The user key table ksm_user: the seeds of key1 and key2 of the machine where a roaming
// vault file was first used, encrypted with a key derived from the user name, so that the
// keys stay the same on every machine the file is opened on. The first seeds written are
// never replaced.
#include <memory>
#include <mutex>
#include <vector>

#include "crypto/crypt_engine.h"
#include "vault/db/ksd_session_state.h"
#include "vault/db/ksd_status.h"

constexpr char kKsdUserKeyA[] = "UIDA";  // the seed of key1: a fixed-disk serial
constexpr char kKsdUserKeyB[] = "UIDB";  // the seed of key2: the raw machine signature
constexpr size_t kKsdUserKeyMaxLength = 25;

// Encrypts and decrypts the stored seeds; one instance for the life of the process.
class UserTableDataHandler {
 public:
  // The instance, created on first use (safe for two first callers at once); null when it
  // cannot be created, and then tried again at the next call.
  static UserTableDataHandler* instance();

  // |plain| = the seed stored as |stored|; false (logged) when it does not decrypt.
  bool decrypt(const String& stored, String& plain);
  // The insert of (|key|, |value| encrypted): the statement, with the two values to bind.
  bool generateSql(const String& key, const String& value, String& sql,
                   std::vector<String>& values);

  // For tests only: the next instance() creates a new handler (user name, key).
  static void resetForTesting();

 private:
  UserTableDataHandler() = default;
  String userKey_;
  // One engine for the process, and an engine holds per-call state: every use of it is
  // made under engineLock_.
  std::mutex engineLock_;
  std::unique_ptr<CryptEngine> engine_;  // GUARDED_BY(engineLock_) once published
};

// Inserts (|key|, |value| encrypted) unless a row of |key| exists.
KsdStatus ksd_setValueInUserTable(KsdSession& session, const String& key, const String& value);
// Saves this machine's two seeds; never a seed of a random machine signature or an empty
// one. The status of the second save.
KsdStatus ksd_saveUserKeys(KsdSession& session);
// The two keys derived from the stored seeds (output[0] key1, output[1] key2; a key whose
// seed is missing or does not decrypt stays empty). kKsdErrNotFound when there are none.
KsdStatus ksd_getUserKeys(KsdSession& session, std::vector<String>& output);
