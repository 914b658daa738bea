/*
 * Opens sandbox folders to other users and runs a function in a forked child that has dropped
 * root. The constructor returns after a pipe signals that the child has tried to switch; wait()
 * then collects the answer through the exit code.
 */
#include "support/other_user.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr int kCannotBecomeOtherUser = 126;
// The name every sandbox's root folder starts with (sandbox_posix.cc).
constexpr char kSandboxPrefix[] = "tavprefs-sandbox-";

void addSearchForOthers(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    ADD_FAILURE() << "cannot look at " << folder;
  } else if ((st.st_mode & S_IXOTH) == 0 && ::chmod(folder.c_str(), st.st_mode | S_IXOTH) != 0) {
    ADD_FAILURE() << "cannot let others search " << folder;
  }
}

}  // namespace

void letOthersSearchDownTo(const std::string& folder) {
  // Only the sandboxes' own folders are changed (a test's sandbox may lie inside the
  // process's); the folders above them are searchable by everyone already.
  const size_t first = folder.find(kSandboxPrefix);
  if (first == std::string::npos) {
    ADD_FAILURE() << folder << " is not in a sandbox";
    return;
  }
  // Each round takes the path up to the next slash, the last one all of it:
  // "/tmp/tavprefs-sandbox-a/b" changes "/tmp/tavprefs-sandbox-a", then the full path.
  for (size_t at = folder.find('/', first);; at = folder.find('/', at + 1)) {
    addSearchForOthers(folder.substr(0, at));
    if (at == std::string::npos) return;
  }
}

OtherUser::OtherUser(const std::function<int()>& work) {
  int ready[2];
  if (::pipe(ready) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    // Groups go first: after setuid the process no longer has the privilege to change them.
    const bool became = ::setgroups(0, nullptr) == 0 && ::setgid(kOtherUserId) == 0 &&
                        ::setuid(kOtherUserId) == 0 && ::geteuid() == kOtherUserId;
    const char byte = 1;
    (void)!::write(ready[1], &byte, 1);
    ::close(ready[1]);
    ::_exit(became ? work() : kCannotBecomeOtherUser);
  }
  ::close(ready[1]);
  char byte = 0;
  // The byte's value is ignored. The parent's write end is closed beforehand so that a child dying
  // early ends this read.
  if (pid > 0) (void)!::read(ready[0], &byte, 1);
  ::close(ready[0]);
  pid_ = pid;
}

OtherUser::~OtherUser() { wait(); }

int OtherUser::wait() {
  if (pid_ <= 0) return answer_;
  int status = 0;
  if (::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) &&
      WEXITSTATUS(status) != kCannotBecomeOtherUser) {
    answer_ = WEXITSTATUS(status);
  }
  // The child is reaped once; a later call, such as the destructor's, returns the kept answer.
  pid_ = -1;
  return answer_;
}

int runAsOtherUser(const std::function<int()>& work) { return OtherUser(work).wait(); }

}  // namespace testsupport
