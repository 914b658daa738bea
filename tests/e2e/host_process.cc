#include "host_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace e2e {
using testsupport::readAll;

HostRun runPrefsHost(const testsupport::Sandbox& sandbox, const std::vector<std::string>& args,
                     const std::string& input) {
  return testsupport::runProgram(sandbox, TAVPREFS_HOST_PATH, args, "host", &input);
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
