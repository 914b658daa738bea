#include "host_process.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {
namespace {

std::string quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream data;
  data << file.rdbuf();
  return data.str();
}

}  // namespace

HostRun runPrefsHost(const testsupport::Sandbox& sandbox, const std::vector<std::string>& args,
                     const std::string& input) {
  const std::string in = sandbox.path("tmp/host.in");
  const std::string out = sandbox.path("tmp/host.out");
  const std::string err = sandbox.path("tmp/host.err");
  std::ofstream(in, std::ios::binary) << input;
  std::string command = quote(TAVPREFS_HOST_PATH);
  for (const std::string& arg : args) command += " " + quote(arg);
  command += " < " + quote(in) + " > " + quote(out) + " 2> " + quote(err);
  HostRun run;
  int status = std::system(command.c_str());
  run.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readAll(out);
  run.err = readAll(err);
  return run;
}

}  // namespace e2e
