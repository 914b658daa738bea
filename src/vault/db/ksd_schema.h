#pragma once
// The schema steps of an open: what the file needs (ksd_createUpdateDb), creating a fresh
// file, upgrading a legacy file (current table, triggers, metadata and the copy of every
// legacy record under the current key), adding the user table, and the version check.
// Called only from ksd_initDbWithPath and from each other.
#include "vault/db/ksd_session_state.h"
#include "vault/db/ksd_status.h"

KsdStatus ksd_createUpdateDb(KsdSession& session);
KsdStatus ksd_createKSDSchema(KsdSession& session);
// Inside the caller's transaction; no rollback of its own.
KsdStatus ksd_createDupAndTrigger(KsdSession& session);
KsdStatus ksd_createKSD_Dup_Table(KsdSession& session);
KsdStatus ksd_DuplicateEntries(KsdSession& session);
KsdStatus ksd_createUserTable(KsdSession& session, bool ownTransaction);
// Reads the version rows (no write).
KsdStatus ksd_updateKSDSchema(KsdSession& session);
// Gives a file that an older writer upgraded without metadata its ksm_meta and both
// version rows, in a transaction of its own.
KsdStatus ksd_addMissingMeta(KsdSession& session);
// True when the file has no ksm_meta table (a failed lookup counts as not missing).
bool ksd_metaMissing(KsdSession& session);
