#include "platform/temporary_files.h"

#include <limits>
#include <vector>

#include "platform/env.h"
#include "platform/path.h"

namespace platform {
namespace {

constexpr char kTempInfix[] = ".tmp-";
constexpr char kWorkingFolder[] = ".";

struct SplitPath {
  std::string folder;  // the working folder when the path has none
  std::string name;
};

SplitPath splitPath(const std::string& path) {
  const std::string folder = parentFolder(path);
  return {folder.empty() ? kWorkingFolder : folder, fileName(path)};
}

// Reads the decimal number at |at| up to |stop| (a character, or the end when '\0').
std::optional<uint64_t> readNumber(const std::string& text, size_t& at, char stop) {
  uint64_t value = 0;
  const size_t start = at;
  for (; at < text.size() && text[at] != stop; ++at) {
    if (text[at] < '0' || text[at] > '9' || value > std::numeric_limits<uint32_t>::max()) {
      return std::nullopt;
    }
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
  }
  if (at == start || value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return value;
}

}  // namespace

std::string temporaryPath(const std::string& target, uint32_t processId, unsigned counter) {
  return target + kTempInfix + std::to_string(processId) + "-" + std::to_string(counter);
}

std::optional<uint32_t> temporaryFileOwner(const std::string& name, const std::string& targetName) {
  const std::string prefix = targetName + kTempInfix;
  if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  size_t at = prefix.size();
  const std::optional<uint64_t> owner = readNumber(name, at, '-');
  if (!owner || at == name.size()) return std::nullopt;
  ++at;  // the '-'
  if (!readNumber(name, at, '\0') || at != name.size()) return std::nullopt;
  return static_cast<uint32_t>(*owner);
}

void removeStaleTemporaries(const std::string& target) {
  Env& env = platform::env();
  const SplitPath split = splitPath(target);
  std::vector<std::string> names;
  if (!env.listDirectory(split.folder, &names)) return;
  for (const std::string& name : names) {
    const std::optional<uint32_t> owner = temporaryFileOwner(name, split.name);
    if (owner && !env.processRunning(*owner)) env.removeFile(joinPath(split.folder, name));
  }
}

}  // namespace platform
