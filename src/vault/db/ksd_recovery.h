#pragma once
// Recovering the vault file: delete a damaged file and make it again, proving the new
// file with a dummy record; or, when the file cannot be deleted (another process holds
// it), finish the recreation at the session's next use.
#include "vault/db/ksd_session_state.h"
#include "vault/db/ksd_status.h"

// Writes and deletes a dummy record: the status of the write.
KsdStatus ksd_testWithDummyRecord(KsdSession& session);
// Closes the session, deletes the file and makes it again: the status of that open; or,
// when the file stays, marks the recreation pending.
KsdStatus ksd_tryDBDeleteRecreate(KsdSession& session);
// Finishes a pending recreation: kKsdSuccess when nothing is pending or the file opens and passes
// the dummy-record test.
KsdStatus ksd_consumeRecreatedDB(KsdSession& session);
