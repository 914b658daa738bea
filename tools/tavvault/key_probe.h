#pragma once
// KeyProbe: which key of this machine and user opens a stored value. The keys are tried in
// the order key1, key2, key3List, defaultKey, and named as the vault's log names them:
// "a1", "a2", "u0", "u1", ..., "default". A key equal to one tried before it is reached
// under the earlier name. The keys never leave this object.
#include <string>
#include <vector>

#include "brumeutils/strings.h"
#include "vault/db/ksd_key_store.h"

namespace tavvault {

constexpr char kOpenedByNone[] = "none";    // no key opens the value
constexpr char kOpenedByEmpty[] = "empty";  // nothing is stored

class KeyProbe {
 public:
  explicit KeyProbe(const VaultKeys& keys);

  // The names of the keys this machine and user have, in the order they are tried
  // (an empty member has no name here).
  std::vector<std::string> names() const;

  // kOpenedByEmpty for an empty |stored|; otherwise the name of the first key under which
  // it decrypts to a stored text (the vault's own test, ksd_decryptStoredText), or
  // kOpenedByNone.
  std::string openerOf(const String& stored) const;

 private:
  struct NamedKey {
    std::string name;
    String key;
  };
  std::vector<NamedKey> keys_;
};

}  // namespace tavvault
