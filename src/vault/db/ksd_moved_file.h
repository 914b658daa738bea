#pragma once
// A write lands in the file at the session's path, never in one that was moved aside or
// replaced while the connection stayed open on it (the move to the roaming profile, a file
// another process recreated). A write asks, once it holds SQLite's write lock, whether the
// path still names its file; if not, it rolls back and writes again on the file now there.
#include "vault/db/ksd_session_state.h"
#include "vault/db/ksd_status.h"

// How often one write follows its file to a new place before it gives up.
constexpr int kKsdMaxFileFollows = 3;

// True when the session's path no longer names the file its connection was opened on
// (device and inode): another file, a link or nothing is there now. False when the file
// the connection is on is not known.
bool ksd_sessionFileMoved(const KsdSession& session);

// Closes the connection (its transaction rolled back) and opens the file now at the
// session's path, found through session.locate. 0, or the failing status with the session
// closed; nothing is created.
KsdStatus ksd_reopenFileNowAtPath(KsdSession& session);
