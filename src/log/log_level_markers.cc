#include "log/log_level_markers.h"

#include <algorithm>
#include <vector>

#include "brumeutils/log_levels.h"
#include "platform/env.h"

namespace brume {
namespace {

constexpr char kTraceExtension[] = ".trace";
constexpr char kDebugExtension[] = ".debug";
constexpr char kSharedTraceMarker[] = "nim.trace";
constexpr char kSharedDebugMarker[] = "nim.debug";

std::string stemOf(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

}  // namespace

int levelFromMarkerFiles(int level, const std::string& tempFolder, const std::string& logFileName) {
  std::vector<std::string> names;
  if (!platform::env().listDirectory(tempFolder, &names)) return level;
  auto present = [&names](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const std::string stem = stemOf(logFileName);
  const int debugLevel = level > kLogDebug ? kLogDebug : level;
  // First match wins.
  if (present(stem + kTraceExtension)) return kLogTrace;
  if (present(stem + kDebugExtension)) return debugLevel;
  if (present(kSharedTraceMarker)) return kLogTrace;
  if (present(kSharedDebugMarker)) return debugLevel;
  return level;
}

}  // namespace brume
