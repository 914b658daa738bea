#include "log/log_level_markers.h"

#include <algorithm>
#include <vector>

#include "brumeutils/log_levels.h"
#include "platform/env.h"
#include "platform/path.h"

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
  platform::Env& env = platform::env();
  std::vector<std::string> names;
  if (!env.listDirectory(tempFolder, &names)) return level;
  // The temporary folder is shared: a marker counts only when this user put it there, a
  // regular file of the current user (the entry itself: a link is no marker).
  auto present = [&](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
    const platform::PathInfo info = env.pathInfo(platform::joinPath(tempFolder, name));
    return info.type == platform::PathType::kFile && env.ownedByCurrentUser(info);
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
