// The program's form: one JSON object on one line. Its own keys are camelCase; the keys
// of "tables", "schemaVersions" and "userKeyRows" are the names the file uses.
#include <string>

#include "display_text.h"
#include "report.h"

namespace tavvault {
namespace {

std::string boolean(bool value) { return value ? "true" : "false"; }

// {"name":true,...}
std::string presenceObject(const std::vector<std::pair<std::string, bool>>& items) {
  std::string object;
  for (const auto& item : items) {
    object += (object.empty() ? "{" : ",") + jsonQuoted(item.first) + ":" + boolean(item.second);
  }
  return object.empty() ? "{}" : object + "}";
}

std::string recordObject(const RecordSummary& record) {
  return "{\"table\":" + jsonQuoted(record.table) + ",\"domain\":" + jsonQuoted(record.domain) +
         ",\"subDomain\":" + jsonQuoted(record.subDomain) + ",\"key\":" + jsonQuoted(record.key) +
         ",\"length\":" + std::to_string(record.valueLength) +
         ",\"openedBy\":" + jsonQuoted(record.openedBy) + "}";
}

}  // namespace

void printJsonReport(const VaultInspection& inspection, std::ostream& out) {
  std::string keys;
  for (const std::string& name : inspection.keyNames) {
    keys += (keys.empty() ? "" : ",") + jsonQuoted(name);
  }
  std::string versions;
  for (const auto& version : inspection.versions) {
    versions += (versions.empty() ? "" : ",") + jsonQuoted(version.first) + ":" +
                (version.second ? jsonQuoted(*version.second) : "null");
  }
  std::string records;
  for (const RecordSummary& record : inspection.records) {
    records += (records.empty() ? "" : ",") + recordObject(record);
  }
  out << "{\"file\":" << jsonQuoted(inspection.path)
      << ",\"userIdentity\":" << boolean(inspection.userIdentityEnabled) << ",\"keys\":[" << keys
      << "],\"machineBoundKey\":" << boolean(inspection.machineBoundKey)
      << ",\"tables\":" << presenceObject(inspection.tables) << ",\"schemaVersions\":{" << versions
      << "},\"userKeyRows\":" << presenceObject(inspection.userKeyRows) << ",\"records\":["
      << records << "]}\n";
}

}  // namespace tavvault
