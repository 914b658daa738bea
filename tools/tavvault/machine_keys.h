#pragma once
// This machine's and user's vault keys, derived by the extension's own key set code.
#include "vault/db/ksd_key_store.h"

struct sqlite3;

namespace tavvault {

// Runs the vault key set generation once. With |userIdentityEnabled| key1 and key2 come
// from the seeds in |connection|'s ksm_user table when it has them (the table is only
// read). |connection| is lent for the call and stays the caller's to close.
VaultKeys deriveMachineKeys(sqlite3* connection, bool userIdentityEnabled);

}  // namespace tavvault
