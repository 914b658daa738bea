/*
 * Forks children that each run a batch of threads and brings their results back as exit codes.
 */
#include "support/child_processes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace testsupport {
namespace {

[[noreturn]] void runChild(int process, int threads,
                           const std::function<bool(int process, int thread)>& work) {
  std::atomic<int> failures{0};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&failures, &work, process, t] {
      if (!work(process, t)) ++failures;
    });
  }
  for (std::thread& thread : running) thread.join();
  // _exit skips the exit handlers and stream flushing inherited from the test process.
  _exit(failures == 0 ? 0 : 1);
}

}  // namespace

bool runInProcessesOfThreads(int processes, int threads,
                             const std::function<bool(int process, int thread)>& work) {
  bool allPassed = true;
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    const pid_t pid = fork();
    if (pid < 0) {
      allPassed = false;
      // Children already started are still waited for below.
      break;
    }
    // Never returns, so a child does not go on forking in this loop.
    if (pid == 0) runChild(p, threads, work);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    // A child killed by a signal counts as failed, since WIFEXITED is then false.
    const bool passed =
        waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    allPassed = allPassed && passed;
  }
  return allPassed;
}

}  // namespace testsupport
