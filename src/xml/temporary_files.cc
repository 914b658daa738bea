/*
 * Names temporary files after their target and the process that writes them, and clears away those
 * whose process is gone. temporaryPath builds the name; temporaryFileOwner reads the same pattern
 * back, so the two must change together. removeStaleTemporaries lists the target's folder and uses
 * that owner to decide what to delete.
 */
#include "xml/temporary_files.h"

#include <limits>
#include <vector>

#include "platform/env.h"

namespace brume {
namespace xml_detail {
namespace {

constexpr char kTempInfix[] = ".tmp-";

struct SplitPath {
  String folder;  // "." when the path has none
  String name;
};

SplitPath splitPath(const String& path) {
  const size_t slash = path.rfind('/');
  if (slash == String::npos) return {".", path};
  // "/a.xml" gives folder "/" and name "a.xml"; without the special case the folder would be
  // empty.
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Reads the decimal number at |at| up to |stop| (a character, or the end when '\0').
std::optional<uint64_t> readNumber(const String& text, size_t& at, char stop) {
  uint64_t value = 0;
  const size_t start = at;
  for (; at < text.size() && text[at] != stop; ++at) {
    // Testing |value| before it grows keeps the multiplication below well inside 64 bits, however
    // many digits follow.
    if (text[at] < '0' || text[at] > '9' || value > std::numeric_limits<uint32_t>::max()) {
      return std::nullopt;
    }
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
  }
  if (at == start || value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return value;
}

}  // namespace

String temporaryPath(const String& target, uint32_t processId, unsigned counter) {
  return target + kTempInfix + std::to_string(processId) + "-" + std::to_string(counter);
}

std::optional<uint32_t> temporaryFileOwner(const String& name, const String& targetName) {
  const String prefix = targetName + kTempInfix;
  if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  size_t at = prefix.size();
  const std::optional<uint64_t> owner = readNumber(name, at, '-');
  // Reaching the end here means that no '-' followed the owner: for target "a", "a.tmp-12" is
  // refused and "a.tmp-12-3" gives 12.
  if (!owner || at == name.size()) return std::nullopt;
  ++at;  // the '-'
  if (!readNumber(name, at, '\0') || at != name.size()) return std::nullopt;
  return static_cast<uint32_t>(*owner);
}

void removeStaleTemporaries(const String& target) {
  platform::Env& env = platform::env();
  const SplitPath split = splitPath(target);
  std::vector<String> names;
  if (!env.listDirectory(split.folder, &names)) return;
  for (const String& name : names) {
    const std::optional<uint32_t> owner = temporaryFileOwner(name, split.name);
    // A file of a running process may still be in use, so it stays.
    if (owner && !env.processRunning(*owner)) env.removeFile(split.folder + "/" + name);
  }
}

}  // namespace xml_detail
}  // namespace brume
