#pragma once
// A child process that works until it is killed and reports numbers to its parent as it
// goes, for tests of what a process killed at any moment leaves behind: forked on Linux
// (reporting_child_posix.cc); on Windows this test program started again, which runs the
// same test up to the same child (the test's n-th ReportingChild) and does the child's work
// in the parent's sandbox (reporting_child_win32.cc).
#include <cstdint>
#include <functional>

namespace testsupport {

class ReportingChild {
 public:
  // Sends |value| to the parent; false when it cannot (the parent is gone).
  using Report = std::function<bool(int value)>;

  // Starts the child, which runs |work|; when |work| returns, the child ends.
  explicit ReportingChild(const std::function<void(const Report& report)>& work);
  // Kills the child unless it has ended, and waits for it.
  ~ReportingChild();
  ReportingChild(const ReportingChild&) = delete;
  ReportingChild& operator=(const ReportingChild&) = delete;

  bool started() const { return started_; }
  // The next number reported; false once the child has ended and all it sent is read.
  bool next(int* value);
  // Ends the child at once (SIGKILL, TerminateProcess), wherever it is; what it reported
  // before can still be read with next().
  void kill();

 private:
  bool started_ = false;
  std::intptr_t process_ = 0;  // the child's process id, or its process handle on Windows
  std::intptr_t reports_ = 0;  // the pipe's reading end: a descriptor, or a handle
};

}  // namespace testsupport
