#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/reporting_child.h"

namespace testsupport {

ReportingChild::ReportingChild(const std::function<void(const Report& report)>& work) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    const int out = pipeEnds[1];
    work([out](int value) { return ::write(out, &value, sizeof value) == sizeof value; });
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  if (pid < 0) {
    ::close(pipeEnds[0]);
    return;
  }
  started_ = true;
  process_ = pid;
  reports_ = pipeEnds[0];
}

ReportingChild::~ReportingChild() {
  if (!started_) return;
  kill();
  ::close(static_cast<int>(reports_));
  ::waitpid(static_cast<pid_t>(process_), nullptr, 0);
}

bool ReportingChild::next(int* value) {
  return started_ && ::read(static_cast<int>(reports_), value, sizeof *value) == sizeof *value;
}

void ReportingChild::kill() {
  if (started_) ::kill(static_cast<pid_t>(process_), SIGKILL);
}

}  // namespace testsupport
