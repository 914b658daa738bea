#pragma once
// Carrying the records of one vault file into another that is already there: the roaming
// file found in place when the local one moves, which may lack values written locally
// since it was made.
#include "brumeutils/strings.h"

// What mergeVaultFileInto found and did.
enum class VaultMerge {
  kMerged,        // every record of |source| is now in |destination|, as |source| holds it
  kNothingThere,  // |destination| holds no table at all (an empty file): copy over it instead
  kFailed,        // nothing changed in |destination| (logged)
};

// Writes into the vault file |destination| the records of |source| it lacks or holds
// otherwise, in one transaction: the current table first (the mirror trigger of
// |destination| copies each row into its legacy table), then the legacy table, so that a
// value an older writer left in |source|'s legacy table wins as a read's reconciliation
// would let it win. Records only |destination| holds are kept. |destination| must have
// each table |source| has.
// REQUIRES: no writer can commit to |source| meanwhile (a VaultWriteExclusion on it).
VaultMerge mergeVaultFileInto(const String& source, const String& destination);
