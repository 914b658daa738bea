#include "log/log_location.h"

#include "platform/env.h"
#include "platform/path.h"

namespace brume {

std::vector<std::string> subFolderElements(const std::string& subFolder) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= subFolder.size()) {
    size_t end = subFolder.find('/', start);
    if (end == std::string::npos) end = subFolder.size();
    if (end > start) names.push_back(subFolder.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::string logFolderPath(const std::string& folder, const std::string& subFolder) {
  std::string path = folder;
  for (const std::string& name : subFolderElements(subFolder))
    path = platform::joinPath(path, name);
  return path;
}

std::string defaultLogFilePath() {
  return platform::joinPath(logFolderPath(platform::env().tempFolder(), kLogSubFolder),
                            kLogFileName);
}

}  // namespace brume
