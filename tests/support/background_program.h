#pragma once
// A program of the build running beside the test (for commands that run until they are
// stopped): standard input empty, standard output and error going to files. Started with
// fork and exec on Linux (background_program_posix.cc), CreateProcessW on Windows
// (background_program_win32.cc); stopped and waited for when destroyed.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class BackgroundProgram {
 public:
  // Starts |program| with |args|; its streams are made (emptied) at |outPath| and |errPath|.
  BackgroundProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::string& outPath, const std::string& errPath);
  // Stops it (SIGTERM; TerminateProcess on Windows) unless it has ended, and waits for it.
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool started() const { return started_; }
  // True once it has ended; never waits.
  bool ended();

 private:
  bool started_ = false;
  bool ended_ = false;
  std::intptr_t process_ = 0;  // the child's process id, or its process handle on Windows
};

}  // namespace testsupport
