#pragma once
// The private machine a fuzz target runs in: made once per process (by
// LLVMFuzzerInitialize, before the first input) and removed at a normal exit. HOME,
// XDG_DATA_HOME, XDG_CONFIG_HOME, TMPDIR and BRUME_SYSROOT point into a fresh folder
// under $TMPDIR (else /tmp), the locale variables are unset, the machine facts below
// BRUME_SYSROOT are fixed, and the process-wide Env names a fixed user and never really
// sleeps. So no input ever reaches the real user's files, and an input does the same on
// every machine: a crash found on one replays on another.
//
//   int LLVMFuzzerInitialize(int*, char***) {
//     fuzzsupport::enterSandbox();
//     return 0;
//   }
//
// Not thread-safe; fuzz targets run their inputs on one thread.
#include <string>

namespace fuzzsupport {

class Sandbox {
 public:
  // The root folder, without a final "/".
  const std::string& root() const { return root_; }
  // root() + "/" + |relative|.
  std::string path(const std::string& relative) const;
  // Where the preference documents and the vault file live: data/Varnell/Brume, made at
  // start as a host's installation makes it.
  std::string brumeFolder() const { return path("data/Varnell/Brume"); }
  // Removes everything inside brumeFolder(), so that each input starts from the same files.
  void clearBrumeFolder() const;

 private:
  friend const Sandbox& enterSandbox();
  Sandbox();
  ~Sandbox();
  std::string root_;
};

// Makes the sandbox on the first call and returns it; aborts when it cannot be made,
// since a fuzz target must never run outside it.
const Sandbox& enterSandbox();

}  // namespace fuzzsupport
