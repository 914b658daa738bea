#include "library_location.h"

#include "extension_session.h"
#include "platform/env.h"

namespace {

// Set by the build (tools/CMakeLists.txt).
constexpr char kLibraryName[] = TAVPREFS_LIBRARY_SONAME;
constexpr char kInstalledLibraryFolder[] = TAVPREFS_INSTALLED_LIBRARY_DIR;
constexpr char kBuiltLibraryFolder[] = TAVPREFS_BUILT_LIBRARY_DIR;

std::string joined(const std::string& folder, const std::string& relative) {
  return relative.empty() ? folder : folder + "/" + relative;
}

}  // namespace

std::vector<std::string> defaultLibraryCandidates() {
  std::vector<std::string> candidates;
  const std::string folder = executableFolder();
  if (!folder.empty()) {
    for (const char* relative : {kInstalledLibraryFolder, kBuiltLibraryFolder}) {
      const std::string path = joined(joined(folder, relative), kLibraryName);
      if (candidates.empty() || candidates.back() != path) candidates.push_back(path);
    }
  }
  candidates.push_back(kLibraryName);
  return candidates;
}

std::string defaultLibraryPath() {
  const std::vector<std::string> candidates = defaultLibraryCandidates();
  for (const std::string& path : candidates) {
    if (platform::env().exists(path)) return path;
  }
  return candidates.back();
}
