#include "machine_keys.h"

#include "vault/db/ksd_session.h"
#include "vault/ksm_key_set.h"

namespace tavvault {
namespace {

// A session over a borrowed connection: it is taken back before the session's destructor
// would close it.
struct LentSession {
  explicit LentSession(sqlite3* connection, bool userIdentityEnabled) {
    session.connection = connection;
    session.userIdentityEnabled = userIdentityEnabled;
  }
  ~LentSession() { session.connection = nullptr; }
  KsdSession session;
};

}  // namespace

VaultKeys deriveMachineKeys(sqlite3* connection, bool userIdentityEnabled) {
  LentSession lent(connection, userIdentityEnabled);
  ksm_generateKeySet(lent.session, userIdentityEnabled);
  return vaultKeys();
}

}  // namespace tavvault
