#pragma once
// Connections of released sessions, kept open for the next session of this process on the
// same file. A vault handle lives for one operation, and opening a connection (the file,
// SQLite's reading of the schema, the schema lookups) costs more than the operation itself.
//
// A kept connection is handed out again only when it is still safe to use as if it had
// just been opened: the same process (connections never cross a fork), the same SQLite
// file system, the same schema flavour (with or without the user key table), the very file
// still at the path (another process may have deleted or replaced it meanwhile), its schema
// as it was when the connection was opened or last handed out (the schema cookie, PRAGMA
// schema_version: a file rewritten in place with another schema, say a legacy one, must go
// through the schema step again; before a hand-out it is read from the file's header, or
// through the pragma for a file in WAL mode), and a connection SQLite
// opened for writing (sqlite3_db_readonly 0: a file this user could only read once is
// opened afresh once its rights are mended). Kept connections hold no transaction, and no
// statement but their kept ones (ksd_kept_statements.h), all reset, so they hold no lock
// on the file. The kept statements go wherever their connection goes and are finalised
// before it is closed.
#include "brumeutils/strings.h"
#include "vault/db/ksd_session_state.h"
#include "vault/db/ksd_status.h"

// At most this many connections are kept; the one kept longest is closed to make room.
constexpr int kKsdMaxIdleConnections = 4;

// Gives |session| (closed) a kept connection on |path| fit for it: true when it did, and
// the session is then open on |path| as after ksd_initDbWithPath (the file is there, a
// regular file). Kept connections found unfit on the way are closed. |lookedAt|, when
// given, is what a look at |path| found just before (links not followed): the file is
// then not looked at again.
bool ksd_resumeIdleConnection(KsdSession& session, const String& path,
                              const platform::PathInfo* lookedAt = nullptr);

// Releases |session|: its connection is kept when it is idle (no transaction, no
// statement), writable, its file's schema cookie can be read, and it was opened through one
// of SQLite's own file systems; otherwise it is closed as ksd_closeSession closes it. 0, or the
// close's failure with the session left open.
KsdStatus ksd_releaseSession(KsdSession& session);

// Closes every kept connection on |path| (all of them for an empty path): before the file
// is deleted or moved, and when the extension shuts down.
void ksd_closeIdleConnections(const String& path = String());

// How many connections are kept on |path| (on every path for an empty one).
int ksd_idleConnectionCount(const String& path = String());
