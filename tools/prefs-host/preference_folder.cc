#include "preference_folder.h"

#include "platform/env.h"

namespace {

constexpr char kPreferenceSubfolder[] = "/Varnell/Brume";

bool isFolder(platform::Env& env, const std::string& path) {
  return env.pathInfo(path).type == platform::PathType::kDirectory;
}

}  // namespace

bool ensurePreferenceFolder(std::string& problem) {
  platform::Env& env = platform::env();
  const std::string folder = env.localAppDataFolder() + kPreferenceSubfolder;
  // Every missing ancestor too: a fresh home may lack ~/.local/share.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (!isFolder(env, prefix)) {
      platform::Status status = env.createDirectory(prefix);
      if (!status && !isFolder(env, prefix)) {
        problem = "cannot create the preference folder " + prefix + " (error " +
                  std::to_string(status.code()) + ")";
        return false;
      }
    }
    if (slash == std::string::npos) return true;
  }
}
