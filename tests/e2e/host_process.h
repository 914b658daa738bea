#pragma once
// Runs prefs-host (TAVPREFS_HOST_PATH) as a subprocess with the test's environment.
#include <string>
#include <vector>

#include "support/background_program.h"
#include "support/program_run.h"
#include "support/sandbox.h"

namespace e2e {

using HostRun = testsupport::ProgramRun;

// Runs prefs-host with |args|, feeding |input| on stdin; files for the streams live in the
// sandbox's temporary folder.
HostRun runPrefsHost(const testsupport::Sandbox& sandbox, const std::vector<std::string>& args,
                     const std::string& input = "");

// prefs-host running beside the test (for commands that run until they are stopped), its
// streams going to files in the sandbox's temporary folder. Stopped (SIGTERM;
// TerminateProcess on Windows) and waited for when destroyed.
class BackgroundHost {
 public:
  BackgroundHost(const testsupport::Sandbox& sandbox, const std::vector<std::string>& args);
  BackgroundHost(const BackgroundHost&) = delete;
  BackgroundHost& operator=(const BackgroundHost&) = delete;

  // Waits until standard output holds |text|; false when the program ends first or
  // |timeoutMillis| pass (a bound for a broken program, not a timing the test relies on).
  bool waitForOutput(const std::string& text, int timeoutMillis = 20000);
  // The same for standard error.
  bool waitForError(const std::string& text, int timeoutMillis = 20000);
  std::string out() const;
  std::string err() const;

 private:
  bool waitFor(const std::string& stream, const std::string& text, int timeoutMillis);

  std::string outPath_;
  std::string errPath_;
  testsupport::BackgroundProgram program_;
  bool ended_ = false;
};

}  // namespace e2e
