#pragma once
// The process-wide vault key set: key1, key2, key3List and defaultKey, and the key lock
// (vaultKeyLock) that guards them. The set is filled by the vault manager's key set
// generation and extended by the encryption tries; its members are kept for the life of
// the process and never cleared (but by tests).
//
// Readers take a copy under the lock (vaultKeys()), so that a handle being created on one
// thread never changes a key another thread is using. The lock is recursive, as the
// critical section it stands for: the migration of the database file and the key set
// generation hold it across calls that read keys.
#include <mutex>
#include <vector>

#include "brumeutils/strings.h"

struct VaultKeys {
  String key1;                   // "a1": first decryption attempt
  String key2;                   // "a2": encryption of every new value
  std::vector<String> key3List;  // "u0", "u1", ...: one per disk serial
  String defaultKey;             // encryption when key2 is empty; read fallback
  // How many disk serials key3List was last derived from: the same serials and user give
  // the same keys, so a later generation with no new serial has nothing to derive.
  size_t key3SerialCount = 0;
};

// The key lock. Hold it while changing the key set or migrating the database file.
std::recursive_mutex& vaultKeyLock();

// A copy of the whole key set, taken under the lock.
VaultKeys vaultKeys();

// Replaces the key set with |keys|. REQUIRES: vaultKeyLock() held.
void setVaultKeys(const VaultKeys& keys);

// Appends to key3List every key of |fresh| it does not already hold (exact comparison),
// in |fresh|'s order, under the lock. Returns key3List's size before the append.
size_t appendToKey3List(const std::vector<String>& fresh);

// For tests only: empties the key set, as a new process would find it.
void clearVaultKeysForTesting();
