/*
 * Runs a child by fork and exec and follows it with waitpid; started_ and ended_ tell whether
 * there is still a child to signal and reap.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/background_program.h"

namespace testsupport {

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& outPath, const std::string& errPath) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers go into words, which must stay unchanged until the exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // O_CLOEXEC closes these descriptors at exec, while the dup2 copies on 0, 1 and 2 stay open.
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  for (int fd : {in, out, err}) ::close(fd);
  // Says only that fork worked; a failed exec shows up as a child that ended with 127.
  started_ = pid > 0;
  process_ = pid;
}

BackgroundProgram::~BackgroundProgram() {
  if (!started_ || ended_) return;
  const pid_t pid = static_cast<pid_t>(process_);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

bool BackgroundProgram::ended() {
  if (!started_ || ended_) return true;
  int status = 0;
  const pid_t pid = static_cast<pid_t>(process_);
  // A successful wait reaps the child and frees its id, so ended_ must then keep the destructor
  // from signalling it.
  ended_ = ::waitpid(pid, &status, WNOHANG) == pid;
  return ended_;
}

}  // namespace testsupport
