#pragma once
// The two questions asked before the vault ever deletes its file: is the file itself what
// keeps this user out, and is it still the file the session opened.
#include "brumeutils/strings.h"
#include "platform/env.h"
#include "vault/db/ksd_session.h"

// True when the file at |path| is read-only or owned by another user, so that this user
// cannot open or write it as it is.
bool ksd_fileKeepsUserOut(const String& path);

// True when the failure |status| of the file at |path| is one that deleting the file
// mends: damaged (18), or a permission failure that the file itself causes.
bool ksd_deletionMends(KsdStatus status, const String& path);

// Records which file |path| names now, as the session's opened file; returns what the
// look at it found.
platform::PathInfo ksd_rememberOpenedFile(KsdSession& session, const String& path);

// Deletes the file at |path| unless another file has taken its place since the session
// opened it (another process recreated it): that one is left for the next open. True
// when no file of this session's remains there (an absent file counts as deleted).
bool ksd_deleteSessionFile(const KsdSession& session, const String& path);
