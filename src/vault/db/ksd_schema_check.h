#pragma once
// What a vault file is, asked before anything runs on it and again when a statement found
// it damaged. A file whose schema holds a view, or a trigger other than the two the vault
// makes, is no vault of ours: a file planted at the vault's path would otherwise run its
// own SQL on our writes.
#include "brumeutils/strings.h"
#include "vault/db/ksd_status.h"

struct sqlite3;

// At every open, before the schema step: kKsdSuccess; kKsdErrCorrupt for a schema holding a view or
// a trigger the vault does not make (logged); or the status of the failed read of the schema
// (kKsdErrCorrupt for a file that is no database or has no readable schema).
KsdStatus ksd_checkVaultSchema(sqlite3* connection);

enum class KsdFileState {
  kSound,         // PRAGMA quick_check finds nothing wrong: the failure was not the file's
  kDamaged,       // a database with damaged pages: what a table scan reads can be kept
  kNotADatabase,  // no database at all, or no readable schema
  kNotAVault,     // a database whose schema holds views or triggers of another's making
  kUnknown,       // the question itself failed (busy, I/O, memory): nothing is decided
};

// What the file open on |connection| is, once a statement found it damaged (kKsdErrCorrupt).
KsdFileState ksd_judgeFile(sqlite3* connection);

// The same for the file at |path| through *connection, opened on it first when null (and
// then left open for the caller, or null when it does not open): a file that is absent, or
// that SQLite refuses as no database, is kNotADatabase.
KsdFileState ksd_judgeFileAt(sqlite3** connection, const String& path);
