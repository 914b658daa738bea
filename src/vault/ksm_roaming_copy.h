#pragma once
// Copying the vault database file whole: with SQLite's own backup, so that the pages a
// write-ahead log holds are in the copy too, never as the raw bytes of a file that may
// have a journal beside it; and never half-written under the final name.
#include "brumeutils/strings.h"

// The temporary name a copy is written under, beside its destination.
constexpr char kCopyInProgressSuffix[] = ".migrating";

// Makes |destination| a copy of the SQLite file |source|: written into |destination| +
// ".migrating" (whatever an earlier attempt left under that name is removed, and the file
// made afresh for the owner alone), turned into a file with a rollback journal, flushed,
// then renamed over |destination|. False, with the failure logged, |destination| as it
// was and no temporary file left, when any step fails.
// REQUIRES: no writer can commit to |source| meanwhile (a VaultWriteExclusion on it), so
// that the copy is of one moment.
bool copyVaultFileWhole(const String& source, const String& destination);
