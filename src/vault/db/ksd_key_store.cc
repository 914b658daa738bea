#include "vault/db/ksd_key_store.h"

#include <algorithm>

namespace {

// Never destroyed: handles may be released from static destructors of other code.
VaultKeys& keySet() {
  static VaultKeys* keys = new VaultKeys();
  return *keys;
}

}  // namespace

std::recursive_mutex& vaultKeyLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex();
  return *lock;
}

VaultKeys vaultKeys() {
  std::lock_guard<std::recursive_mutex> hold(vaultKeyLock());
  return keySet();
}

void setVaultKeys(const VaultKeys& keys) { keySet() = keys; }

size_t appendToKey3List(const std::vector<String>& fresh) {
  std::lock_guard<std::recursive_mutex> hold(vaultKeyLock());
  std::vector<String>& list = keySet().key3List;
  const size_t before = list.size();
  for (const String& key : fresh) {
    if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
  }
  return before;
}

void clearVaultKeysForTesting() {
  std::lock_guard<std::recursive_mutex> hold(vaultKeyLock());
  keySet() = VaultKeys();
}
