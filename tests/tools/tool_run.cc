/*
 * Runs a tool from the build's bin folder through runProgram, either directly or by way of a shell
 * that redirects its standard output.
 */
#include "tool_run.h"

namespace tooltest {

namespace {

std::string toolPath(const std::string& program) {
  return std::string(TAVPREFS_BUILD_DIR) + "/bin/" + program;
}

}  // namespace

ToolRun runTool(const testsupport::Sandbox& sandbox, const std::string& program,
                const std::vector<std::string>& args) {
  return testsupport::runProgram(sandbox, toolPath(program), args, program, nullptr);
}

ToolRun runToolWithFullOutput(const testsupport::Sandbox& sandbox, const std::string& program,
                              const std::vector<std::string>& args) {
  // After the script, sh takes the first operand as $0 and the rest as "$@", so arguments arrive
  // unsplit; exec makes the exit status the tool's own.
  std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" >/dev/full", toolPath(program)};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return testsupport::runProgram(sandbox, "/bin/sh", shellArgs, program + "-full", nullptr);
}

}  // namespace tooltest
