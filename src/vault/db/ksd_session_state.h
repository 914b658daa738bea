#pragma once
// KsdSession: the vault database session, the part of a vault handle that the database
// layer works on. It owns its SQLite connection; a session is used by one thread at a
// time. The struct alone, for the files of this layer that work on an open session; the
// open and the close are ksd_session.h's.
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

// Finalises every statement of the session's connection, the kept ones first: what must
// happen before the connection is closed.
void ksd_finalizeStatements(KsdSession& session);

// Reads the file's schema cookie through the session's connection into
// session.schemaVersion (schemaVersionKnown tells whether it could be read).
void ksd_readSchemaVersion(KsdSession& session);
