#include "tool_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tooltest {
namespace {

std::string quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

ToolRun runTool(const testsupport::Sandbox& sandbox, const std::string& program,
                const std::vector<std::string>& args) {
  const std::string out = sandbox.path("tmp/" + program + ".out");
  const std::string err = sandbox.path("tmp/" + program + ".err");
  std::string command = quote(std::string(TAVPREFS_BUILD_DIR) + "/bin/" + program);
  for (const std::string& arg : args) command += " " + quote(arg);
  command += " > " + quote(out) + " 2> " + quote(err) + " < /dev/null";
  ToolRun run;
  const int status = std::system(command.c_str());
  run.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readAll(out);
  run.err = readAll(err);
  return run;
}

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream data;
  data << file.rdbuf();
  return data.str();
}

}  // namespace tooltest
