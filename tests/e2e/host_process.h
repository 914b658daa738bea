#pragma once
// Runs prefs-host (TAVPREFS_HOST_PATH) as a subprocess with the test's environment.
#include <string>
#include <vector>

#include "support/sandbox.h"

namespace e2e {

struct HostRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs prefs-host with |args|, feeding |input| on stdin; files for the streams live in the
// sandbox's temporary folder.
HostRun runPrefsHost(const testsupport::Sandbox& sandbox, const std::vector<std::string>& args,
                     const std::string& input = "");

}  // namespace e2e
