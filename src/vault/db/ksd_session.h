#pragma once
// Opening and closing the vault database session (KsdSession, ksd_session_state.h) on a
// vault file.
#include "brumeutils/strings.h"
#include "vault/db/ksd_session_state.h"
#include "vault/db/ksd_status.h"

// Opens |path| and brings its schema up to date; creates the file (owner-only, and its
// missing folders owner-only) when |createIfMissing|. Every connection is defensive, does
// not trust the file's schema, and uses the rollback journal with a full sync. 0, or the
// failing status with the session left closed. On failure only a file that is no
// database is deleted; a damaged file, or one whose own rights keep this user out, has its
// readable records carried into a fresh file (kKsdSuccess when that opens), the old file kept as
// "ksm.db.damaged" or moved aside as "ksm.db.foreign"; a file whose schema holds views or
// triggers the vault does not make is moved aside as "ksm.db.damaged" (kKsdErrCorrupt).
KsdStatus ksd_initDbWithPath(KsdSession& session, const String& path, bool createIfMissing);

// Closes the connection; busy is retried as the SQL runner does. 0 also when closed.
KsdStatus ksd_closeSession(KsdSession& session);
