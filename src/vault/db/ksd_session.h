#pragma once
// KsdSession: the vault database session, the part of a vault handle that the database
// layer works on. It owns its SQLite connection; a session is used by one thread at a
// time.
//
// States: closed (connection null) and open. ksd_initDbWithPath moves closed to open only
// when the schema step succeeds; ksd_closeSession moves open to closed. |path| keeps the
// last successfully opened path across a close, so that recovery can reopen or delete the
// same file.
#include <cstdint>
#include <vector>

#include "brumeutils/strings.h"
#include "platform/env.h"
#include "vault/db/ksd_kept_statements.h"
#include "vault/db/ksd_status.h"

struct sqlite3;

struct KsdSession {
  KsdSession() = default;
  // Closes a connection still open (statements left over are finalised first).
  ~KsdSession();
  KsdSession(const KsdSession&) = delete;
  KsdSession& operator=(const KsdSession&) = delete;

  sqlite3* connection = nullptr;  // owned; null when closed
  // The connection's statements kept between its uses; finalised before it is closed.
  KsdKeptStatements statements;
  // The file's schema cookie (PRAGMA schema_version) when the connection was opened or
  // handed out again: a kept connection is handed out again only while it is unchanged.
  int64_t schemaVersion = 0;
  bool schemaVersionKnown = false;
  // What the handle's one look at its file found before the open (the vault manager's
  // location rule looked already), used by the open in place of a look of its own when
  // |lookedAtPath| is the path opened. Taken by the first open that uses it.
  String lookedAtPath;
  platform::PathInfo lookedAt;
  String path;                       // set only when an open fully succeeds
  bool userIdentityEnabled = false;  // the schema includes ksm_user; seeds are saved
  bool recreatePending = false;      // a damaged file could not be deleted
  std::vector<String> userKeyList;   // the two user keys once read (ksd_getUserKeys)
  // Set while the vault manager holds a transaction of its own on the connection: the
  // record writes then join it instead of beginning and ending theirs.
  bool inOuterTransaction = false;
  // Device and inode of the file the connection was opened on, so that a file another
  // process has meanwhile put at |path| is never deleted for this one's faults.
  uint64_t openedDevice = 0;
  uint64_t openedInode = 0;
  // Which file a write opens when |path| no longer names the one the connection is on
  // (the vault manager's rule of the links it follows): true with the file in *file.
  // Null: only a regular file at |path| itself.
  bool (*locate)(const String& path, String* file) = nullptr;
};

// Opens |path| and brings its schema up to date; creates the file (owner-only, and its
// missing folders owner-only) when |createIfMissing|. Every connection is defensive, does
// not trust the file's schema, and uses the rollback journal with a full sync. 0, or the
// failing status with the session left closed. On failure only a file that is no
// database is deleted; a damaged file, or one whose own rights keep this user out, has its
// readable records carried into a fresh file (kKsdSuccess when that opens), the old file kept as
// "ksm.db.damaged" or moved aside as "ksm.db.foreign"; a file whose schema holds views or
// triggers the vault does not make is moved aside as "ksm.db.damaged" (kKsdErrCorrupt).
KsdStatus ksd_initDbWithPath(KsdSession& session, const String& path, bool createIfMissing);

// Finalises every statement of the session's connection, the kept ones first: what must
// happen before the connection is closed.
void ksd_finalizeStatements(KsdSession& session);

// Reads the file's schema cookie through the session's connection into
// session.schemaVersion (schemaVersionKnown tells whether it could be read).
void ksd_readSchemaVersion(KsdSession& session);

// Closes the connection; busy is retried as the SQL runner does. 0 also when closed.
KsdStatus ksd_closeSession(KsdSession& session);
