#pragma once
// Runs a program built beside the tests, inside the calling test's sandbox (the child
// inherits HOME, the XDG folders, TMPDIR and BRUME_SYSROOT), with no standard input, and
// keeps what it printed.
#include <string>
#include <vector>

#include "support/sandbox.h"

namespace tooltest {

struct ToolRun {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs build/bin/|program| with |args|; its output goes through files in the sandbox's
// temporary folder.
ToolRun runTool(const testsupport::Sandbox& sandbox, const std::string& program,
                const std::vector<std::string>& args);

// The whole file; "" when it cannot be read.
std::string readAll(const std::string& path);

}  // namespace tooltest
