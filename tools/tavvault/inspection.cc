#include "inspection.h"

#include "key_probe.h"
#include "machine_keys.h"
#include "read_only_vault.h"
#include "vault/db/ksd_user_table.h"

namespace tavvault {
namespace {

constexpr char kLegacyTable[] = "ksm_data";
constexpr char kCurrentTable[] = "ksm_data_v2";
constexpr char kMetaTable[] = "ksm_meta";
constexpr char kUserTable[] = "ksm_user";
constexpr char kSchemaVersionRow[] = "schema_version";
constexpr char kCompatibilityVersionRow[] = "schema_compatibility_version";

bool tablePresent(const VaultInspection& inspection, const std::string& name) {
  for (const auto& table : inspection.tables) {
    if (table.first == name) return table.second;
  }
  return false;
}

}  // namespace

bool inspectVault(const std::string& path, bool userIdentityEnabled, VaultInspection* inspection,
                  std::string* reason) {
  // 1. The file, read-only.
  std::unique_ptr<ReadOnlyVault> vault = ReadOnlyVault::open(path, reason);
  if (!vault) return false;
  inspection->path = vault->path();
  inspection->userIdentityEnabled = userIdentityEnabled;
  // 2. Its tables; the first read is where a file that is no database shows.
  for (const char* name : {kLegacyTable, kCurrentTable, kMetaTable, kUserTable}) {
    bool present = false;
    if (!vault->hasTable(name, &present, reason)) return false;
    inspection->tables.emplace_back(name, present);
  }
  if (!tablePresent(*inspection, kLegacyTable)) {
    *reason = path + ": not a vault database (no ksm_data table)";
    return false;
  }
  // 3. The schema version rows and the seed rows.
  for (const char* row : {kSchemaVersionRow, kCompatibilityVersionRow}) {
    std::optional<String> value;
    if (tablePresent(*inspection, kMetaTable) && !vault->metaValue(row, &value, reason)) {
      return false;
    }
    inspection->versions.emplace_back(row, value);
  }
  for (const char* row : {kKsdUserKeyA, kKsdUserKeyB}) {
    bool present = false;
    if (tablePresent(*inspection, kUserTable) && !vault->hasUserRow(row, &present, reason)) {
      return false;
    }
    inspection->userKeyRows.emplace_back(row, present);
  }
  // 4. This machine's and user's keys, by the extension's own code.
  const VaultKeys keys = deriveMachineKeys(vault->connection(), userIdentityEnabled);
  const KeyProbe probe(keys);
  inspection->keyNames = probe.names();
  inspection->machineBoundKey = !keys.key2.empty();
  // 5. Every record and the key that opens it.
  for (const char* table : {kCurrentTable, kLegacyTable}) {
    if (!tablePresent(*inspection, table)) continue;
    const bool read = vault->forEachRow(
        table,
        [&](const StoredRow& row) {
          inspection->records.push_back({table, row.domain, row.subDomain, row.key,
                                         row.value.size(), probe.openerOf(row.value)});
        },
        reason);
    if (!read) return false;
  }
  return true;
}

}  // namespace tavvault
