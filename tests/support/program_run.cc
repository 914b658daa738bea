/*
 * Builds one shell command from quoted words, redirects the three standard streams to files or
 * /dev/null, and runs it with std::system. That call blocks until the command ends, so the output
 * files are read only afterwards.
 */
#include "support/program_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {
namespace {

// |text| as one word of the shell, whatever it holds.
std::string quote(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the word, adds \' and reopens
  // it: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

ProgramRun runProgram(const Sandbox& sandbox, const std::string& program,
                      const std::vector<std::string>& args, const std::string& streamName,
                      const std::string* input) {
  const std::string in = input != nullptr ? sandbox.path("tmp/" + streamName + ".in") : "/dev/null";
  const std::string out = sandbox.path("tmp/" + streamName + ".out");
  const std::string err = sandbox.path("tmp/" + streamName + ".err");
  // The temporary stream is closed at the end of this statement, so the input is on disk before
  // the command starts.
  if (input != nullptr) std::ofstream(in, std::ios::binary) << *input;
  std::string command = quote(program);
  for (const std::string& arg : args) command += " " + quote(arg);
  command += " < " + quote(in) + " > " + quote(out) + " 2> " + quote(err);
  ProgramRun run;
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

std::string readPrinted(const std::string& path) { return readAll(path); }

}  // namespace testsupport
