#pragma once
// A vault file that is damaged, or whose own rights keep this user out, is never simply
// deleted while its records can still be read: they are carried into a fresh file, and the
// old file is kept beside it.
#include "brumeutils/strings.h"
#include "vault/db/ksd_session_state.h"
#include "vault/db/ksd_status.h"

// How the old file is kept: a damaged file is copied to "ksm.db.damaged" (and the fresh
// file then takes its place in one rename, so that the path never lacks a vault); a file
// that keeps this user out is moved aside as "ksm.db.foreign". A name already taken is
// never overwritten: "-2", "-3", ... follow it.
enum class KsdKeepAs { kDamaged, kForeign };

// Carries the records of ksm_data_v2, ksm_data, ksm_meta and ksm_user that a plain table
// scan (NOT INDEXED) of the session's open connection still reads, each until its scan
// fails, into a fresh file made owner-only under a temporary name beside |path|, with the
// tables and triggers the old file had; keeps the old file as |keep| says and puts the
// fresh one at |path|. With no connection nothing is read: the fresh file is empty. The
// session is closed on return. kKsdSuccess when the fresh file is at |path|; otherwise the file at
// |path| is left as it was (also when another file has taken its place meanwhile).
KsdStatus ksd_replaceWithReadableRecords(KsdSession& session, const String& path, KsdKeepAs keep);

// Moves the file at |path| aside as |keep| says, carrying nothing: a file that is no vault
// of ours. The session must be closed. True when nothing of the session's file is left at
// |path|; *aside is the name it now has.
bool ksd_moveFileAside(const KsdSession& session, const String& path, KsdKeepAs keep,
                       String* aside);
