#pragma once
// The two questions asked before the vault ever replaces its file: is the file itself what
// keeps this user out, and is it still the file the session opened.
#include "brumeutils/strings.h"
#include "platform/env.h"
#include "vault/db/ksd_session_state.h"

// What the file's own rights allow this user, asked of the file (never judged by its
// owner). kUnknown: nothing is there, or the question cannot be answered (a folder above
// this user may not search): an error of the operation, never a reason to replace it.
enum class KsdFileAccess { kReadWrite, kKeepsUserOut, kUnknown };
KsdFileAccess ksd_fileAccess(const String& path);

// True when the file at |path| is there and its own rights keep this user from reading or
// writing it.
bool ksd_fileKeepsUserOut(const String& path);

// Records which file |path| names now, as the session's opened file; returns what the
// look at it found.
platform::PathInfo ksd_rememberOpenedFile(KsdSession& session, const String& path);

// True when |path| still names the file the session opened (or the session never knew
// which it was); false when another file has taken its place or nothing is there.
bool ksd_pathNamesSessionFile(const KsdSession& session, const String& path);

// Deletes the file at |path| unless another file has taken its place since the session
// opened it (another process recreated it): that one is left for the next open. True
// when no file of this session's remains there (an absent file counts as deleted).
bool ksd_deleteSessionFile(const KsdSession& session, const String& path);
