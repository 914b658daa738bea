#include "tool_run.h"

namespace tooltest {

ToolRun runTool(const testsupport::Sandbox& sandbox, const std::string& program,
                const std::vector<std::string>& args) {
  return testsupport::runProgram(sandbox, std::string(TAVPREFS_BUILD_DIR) + "/bin/" + program, args,
                                 program, nullptr);
}

}  // namespace tooltest
