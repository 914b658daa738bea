#pragma once
// Runs a program built beside the tests, inside the calling test's sandbox, with no
// standard input, and keeps what it printed.
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/sandbox.h"

namespace tooltest {

using ToolRun = testsupport::ProgramRun;
using testsupport::readAll;

// Runs build/bin/|program| with |args|; its output goes through files in the sandbox's
// temporary folder.
ToolRun runTool(const testsupport::Sandbox& sandbox, const std::string& program,
                const std::vector<std::string>& args);

// The same with standard output on a device that is always full (/dev/full), as a full
// disk or a closed pipe would leave it. POSIX only.
ToolRun runToolWithFullOutput(const testsupport::Sandbox& sandbox, const std::string& program,
                              const std::vector<std::string>& args);

}  // namespace tooltest
