#pragma once
// The vault file of the floors that read one encrypted value the way the vault does: the
// vault's own schema and one record, written with SQLite directly.
#include <string>

#include "brumeutils/strings.h"

namespace bench {

// Makes |path| (afresh) with the vault's tables and triggers and the record
// "Mirv"/"bench"/|recordKey| holding |plain| encrypted under |key| (in both tables, by the
// mirror trigger). True when it was written.
bool writeFloorVaultFile(const std::string& path, const String& key, const std::string& plain,
                         const std::string& recordKey);

}  // namespace bench
