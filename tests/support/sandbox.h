#pragma once
// Sandbox: a fresh temporary machine for one test. The constructor makes a root folder
// with home/, data/, config/, tmp/ and sysroot/ and points HOME, XDG_DATA_HOME,
// XDG_CONFIG_HOME, TMPDIR (with its final separator) and BRUME_SYSROOT at them;
// XDG_DOWNLOAD_DIR, XDG_DOCUMENTS_DIR, LC_ALL, LC_MESSAGES and LANG are unset so that
// nothing of the real machine shows through. The destructor restores every variable it
// touched (also those changed through setEnv/unsetEnv) and removes the tree.
//
// On Windows the known folders and the registry do not follow the environment, so there
// the sandbox also points TMP, TEMP, USERPROFILE, LOCALAPPDATA and APPDATA at its folders,
// and the process-wide Env is, from the first sandbox on, one that answers the known
// folders and the registry from the innermost live sandbox (sandbox_env_win32.h): its
// folders, and a registry key of its own under HKEY_CURRENT_USER\Software\TavPrefsTest,
// deleted with it. Test Envs wrap baseEnv() rather than the backend itself, so that they
// see the same.
//
//   TEST_F(SandboxTest, Something) {
//     sandbox().writeFile("data/Varnell/Brume/a.prefs", "<x/>");
//     sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell\\Identity", "Enabled",
//     "1"); EXPECT_EQ(sandbox().readFile("data/Varnell/Brume/a.prefs"), "<x/>");
//   }
//
// Relative paths are taken from the sandbox root; helpers fail the test (ADD_FAILURE)
// when the file system refuses. Not thread-safe: use it from the test's own thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/env.h"
#include "platform/path.h"

namespace testsupport {

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The root folder, without a final separator.
  const std::string& root() const { return root_; }
  // root(), the separator and |relative|, whose "/" become the platform's separator.
  std::string path(const std::string& relative) const;
  std::string home() const { return path("home"); }
  std::string dataHome() const { return path("data"); }      // XDG_DATA_HOME
  std::string configHome() const { return path("config"); }  // XDG_CONFIG_HOME
  // TMPDIR, with its final separator.
  std::string tempFolder() const { return path("tmp") + platform::pathSeparator(); }
  std::string sysroot() const { return path("sysroot"); }  // BRUME_SYSROOT
  // sysroot(), the separator and |relative| as path() takes it, e.g.
  // sysrootPath("etc/os-release").
  std::string sysrootPath(const std::string& relative) const;

  // Writes |bytes| to the file, creating the missing parent folders.
  void writeFile(const std::string& relative, const std::string& bytes) const;
  // The whole file; "" (and a test failure) when it cannot be read.
  std::string readFile(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  void makeDirectories(const std::string& relative) const;
  // A symbolic link at |relative| pointing at |target| (taken as given).
  void makeSymlink(const std::string& target, const std::string& relative) const;

  // Writes a value of the registry stand-in: |text| plus one final newline in
  // <root>/<subkey elements>/<name>, under config/Varnell/registry/ for HKEY_CURRENT_USER,
  // under sysroot/etc/Varnell/registry/ otherwise. Returns the file's path.
  // Windows: the REG_SZ value |text| (no newline) of the key <subkey> under <root> in the
  // sandbox's registry key; returns the value's full name ("HKEY_CURRENT_USER\...\name").
  std::string setRegistryValue(const std::string& registryRoot, const std::string& subkey,
                               const std::string& name, const std::string& text,
                               bool finalNewline = true) const;
  // Removes the value again (nothing when it is absent).
  void removeRegistryValue(const std::string& registryRoot, const std::string& subkey,
                           const std::string& name) const;
  // A number value (REG_DWORD): on Linux its decimal text, as setRegistryValue writes it;
  // on Windows a REG_DWORD value. Returns what setRegistryValue returns.
  std::string setRegistryNumber(const std::string& registryRoot, const std::string& subkey,
                                const std::string& name, uint32_t number) const;

  // Changes an environment variable for the life of the sandbox.
  void setEnv(const std::string& name, const std::string& value);
  void unsetEnv(const std::string& name);

 private:
  struct SystemState;  // what the system's sandbox file keeps (sandbox_<system>.cc)

  // The folders and variables of every system; the constructor calls it once root_ is made.
  void prepare();
  void restoreVariables();
  void remember(const std::string& name);
  // Sets (or, without a value, removes) a variable of the process environment.
  static void putVariable(const std::string& name, const std::optional<std::string>& value);

  std::string root_;
  std::map<std::string, std::optional<std::string>> saved_;  // variable -> original value
  std::unique_ptr<SystemState> system_;
};

// The Env that a test's own Envs (FaultInjectionEnv, clocks, counters) wrap: the backend as
// the sandbox shows it. The backend itself (platform::defaultEnv()) on Linux; on Windows the
// Env that answers the known folders and the registry from the innermost live sandbox.
platform::Env& baseEnv();

// A test fixture owning one Sandbox per test.
class SandboxTest : public ::testing::Test {
 protected:
  Sandbox& sandbox() { return sandbox_; }

 private:
  Sandbox sandbox_;
};

}  // namespace testsupport
