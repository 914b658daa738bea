#pragma once
// VaultInspection: what a vault file holds and which key of this machine and user opens
// each record, with no value, seed or key in it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brumeutils/strings.h"

namespace tavvault {

struct RecordSummary {
  std::string table;  // "ksm_data_v2" or "ksm_data"
  String domain;
  String subDomain;
  String key;
  uint64_t valueLength = 0;  // bytes of the stored (encrypted) text
  std::string openedBy;      // "a1", "a2", "u<i>", "default", "empty" or "none"
};

struct VaultInspection {
  std::string path;  // the file read, links resolved
  bool userIdentityEnabled = false;
  std::vector<std::string> keyNames;  // the keys of this machine and user, in trial order
  // Whether this machine and user have a machine-bound key (a2), which new values are
  // written under; without one they are written under the user's default key alone.
  bool machineBoundKey = false;
  // (table name, present), for ksm_data, ksm_data_v2, ksm_meta and ksm_user in that order.
  std::vector<std::pair<std::string, bool>> tables;
  // (row key, value or nullopt when absent) of ksm_meta: schema_version, then
  // schema_compatibility_version.
  std::vector<std::pair<std::string, std::optional<String>>> versions;
  // (row key, present) of ksm_user: UIDA, then UIDB.
  std::vector<std::pair<std::string, bool>> userKeyRows;
  std::vector<RecordSummary> records;  // ksm_data_v2's, then ksm_data's, as stored
};

// Reads the file at |path| without writing it and derives the keys with per-user identity
// as |userIdentityEnabled| says. False with a one-line |reason| when the file is missing,
// unreadable, or not a vault database (no ksm_data table).
bool inspectVault(const std::string& path, bool userIdentityEnabled, VaultInspection* inspection,
                  std::string* reason);

}  // namespace tavvault
