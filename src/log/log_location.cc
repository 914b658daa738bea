#include "log/log_location.h"

#include "platform/env.h"

namespace brume {

std::string defaultLogFilePath() {
  std::string folder = platform::env().tempFolder();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + kLogSubFolder + "/" + kLogFileName;
}

}  // namespace brume
