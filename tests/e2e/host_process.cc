#include "host_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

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

BackgroundHost::BackgroundHost(const testsupport::Sandbox& sandbox,
                               const std::vector<std::string>& args)
    : outPath_(sandbox.path("tmp/background.out")), errPath_(sandbox.path("tmp/background.err")) {
  std::vector<std::string> words = {TAVPREFS_HOST_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  for (int fd : {in, out, err}) ::close(fd);
  if (pid_ < 0) ADD_FAILURE() << "cannot start " << TAVPREFS_HOST_PATH;
}

BackgroundHost::~BackgroundHost() {
  if (pid_ <= 0 || ended_) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

bool BackgroundHost::waitForOutput(const std::string& text, int timeoutMillis) {
  return waitFor(outPath_, text, timeoutMillis);
}

bool BackgroundHost::waitForError(const std::string& text, int timeoutMillis) {
  return waitFor(errPath_, text, timeoutMillis);
}

bool BackgroundHost::waitFor(const std::string& stream, const std::string& text,
                             int timeoutMillis) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
  for (;;) {
    if (readAll(stream).find(text) != std::string::npos) return true;
    if (ended_ || std::chrono::steady_clock::now() > deadline) return false;
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;  // one more look at what it wrote before it ended
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::string BackgroundHost::out() const { return readAll(outPath_); }
std::string BackgroundHost::err() const { return readAll(errPath_); }

}  // namespace e2e
