#pragma once
// BenchSandbox: the throw-away machine of one benchmark process. It is the tests' Sandbox
// (tests/support/sandbox.h: fresh HOME, XDG folders, TMPDIR and BRUME_SYSROOT, restored
// and removed at the end), held for the whole process, plus two file helpers that take
// absolute paths.
//
// Made first thing in main(): the process logger and the platform locations read these
// variables on first use. Not thread-safe; one per process.
#include <string>

#include "support/sandbox.h"

namespace bench {

class BenchSandbox {
 public:
  BenchSandbox();
  ~BenchSandbox();
  BenchSandbox(const BenchSandbox&) = delete;
  BenchSandbox& operator=(const BenchSandbox&) = delete;

  // False when the root folder could not be made.
  bool ready() const;
  // root + "/" + |relative|.
  std::string path(const std::string& relative) const { return sandbox_.path(relative); }
  std::string tempFolder() const { return sandbox_.tempFolder(); }
  std::string dataHome() const { return sandbox_.dataHome(); }

  // Writes |bytes| to |absolutePath|, making the missing parent folders. False on failure.
  static bool writeFile(const std::string& absolutePath, const std::string& bytes);
  // Makes |absolutePath| and its parents. False on failure.
  static bool makeDirectories(const std::string& absolutePath);

  // The process's sandbox (null outside the benchmark main).
  static BenchSandbox* current();

 private:
  testsupport::Sandbox sandbox_;
};

}  // namespace bench
