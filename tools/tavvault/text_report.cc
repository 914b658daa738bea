// The person's form: a block of labelled lines, then one aligned line per record.
#include <algorithm>
#include <string>
#include <vector>

#include "display_text.h"
#include "report.h"

namespace tavvault {
namespace {

constexpr char kAbsent[] = "absent";
constexpr char kDefaultKeyOnly[] =
    "encrypted values on this machine are protected by the user's default key only";
constexpr size_t kLabelWidth = 30;  // "schema_compatibility_version" and two blanks
constexpr char kColumnGap[] = "  ";

std::string padded(const std::string& text, size_t width) {
  const size_t shown = displayWidth(text);
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

void printLabelled(std::ostream& out, const std::string& label, const std::string& text) {
  out << padded(label, kLabelWidth) << text << "\n";
}

std::string yesNo(bool yes) { return yes ? "yes" : "no"; }

// "name yes, name no, ..."
std::string presence(const std::vector<std::pair<std::string, bool>>& items) {
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text += ", ";
    text += item.first + " " + yesNo(item.second);
  }
  return text;
}

// Columns padded to their widest cell, the last one left unpadded.
void printColumns(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], displayWidth(row[i]));
    }
  }
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += i + 1 < row.size() ? padded(row[i], widths[i]) + kColumnGap : row[i];
    }
    out << line << "\n";
  }
}

}  // namespace

void printTextReport(const VaultInspection& inspection, std::ostream& out) {
  printLabelled(out, "file", printable(inspection.path));
  printLabelled(out, "per-user identity", inspection.userIdentityEnabled ? "on" : "off");
  std::string keys;
  for (const std::string& name : inspection.keyNames) keys += (keys.empty() ? "" : " ") + name;
  printLabelled(out, "keys tried", keys.empty() ? "none" : keys);
  printLabelled(out, "machine-bound key",
                inspection.machineBoundKey ? "yes" : std::string("no: ") + kDefaultKeyOnly);
  printLabelled(out, "tables", presence(inspection.tables));
  for (const auto& version : inspection.versions) {
    printLabelled(out, version.first, version.second ? printable(*version.second) : kAbsent);
  }
  printLabelled(out, "user key rows", presence(inspection.userKeyRows));
  out << "\n";
  if (inspection.records.empty()) {
    out << "no records\n";
    return;
  }
  std::vector<std::vector<std::string>> rows = {
      {"table", "domain", "sub-domain", "key", "length", "opened by"}};
  for (const RecordSummary& record : inspection.records) {
    rows.push_back({record.table, printable(record.domain), printable(record.subDomain),
                    printable(record.key), std::to_string(record.valueLength), record.openedBy});
  }
  printColumns(out, rows);
}

}  // namespace tavvault
