#pragma once
// Copying the vault database file whole: never a copy torn by another process's open
// write, never a half-written file under the final name.
#include "brumeutils/strings.h"

// The temporary name a copy is written under, beside its destination.
constexpr char kCopyInProgressSuffix[] = ".migrating";

// Makes |destination| a copy of the SQLite file |source| as it stood at one moment: the
// bytes are copied under a read lock on |source| (so no transaction of another process is
// half in them) into |destination| + ".migrating", made owner-only, then renamed over
// |destination|. False, with the failure logged, |destination| as it was and no temporary
// file left, when the lock or any step fails.
bool copyVaultFileWhole(const String& source, const String& destination);

// True when both files carry the same change counter (header bytes 24 to 27): no
// transaction was committed to one but not the other. False also when either cannot be
// read.
bool sameChangeCounter(const String& a, const String& b);
