#pragma once
// Filling the process-wide vault key set (vault/db/ksd_key_store.h). Called at every
// handle; members already derived are kept for the process, key3List only grows, and with
// per-user identity key1 and key2 are reloaded from the file's user key table.
#include "vault/db/ksd_session_state.h"

// Always succeeds: members that cannot be derived stay empty, and the operations that
// need them report it. |session| may be closed (its user key table then cannot be read).
void ksm_generateKeySet(KsdSession& session, bool userIdentityEnabled);
