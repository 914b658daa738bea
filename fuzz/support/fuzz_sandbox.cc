#include "fuzz_sandbox.h"

#include <stdlib.h>  // mkdtemp, setenv, unsetenv

#include <cstdio>
#include <filesystem>
#include <vector>

#include "fuzz_env.h"
#include "fuzz_machine.h"

namespace fuzzsupport {
namespace {

namespace fs = std::filesystem;

const char* const kFolders[] = {"home", "data/Varnell/Brume", "config", "tmp", "sysroot"};
const char* const kClearedVariables[] = {"XDG_DOWNLOAD_DIR", "XDG_DOCUMENTS_DIR", "LC_ALL",
                                         "LC_MESSAGES", "LANG"};

[[noreturn]] void refuse(const std::string& what) {
  std::fprintf(stderr, "fuzz sandbox: %s\n", what.c_str());
  std::abort();
}

std::string baseTempFolder() {
  const char* tmp = ::getenv("TMPDIR");
  std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

void setVariable(const char* name, const std::string& value) {
  if (::setenv(name, value.c_str(), 1) != 0) refuse(std::string("cannot set ") + name);
}

}  // namespace

Sandbox::Sandbox() {
  const std::string pattern = baseTempFolder() + "/tavprefs-fuzz-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) refuse("cannot make " + pattern);
  root_ = buffer.data();
  for (const char* folder : kFolders) {
    std::error_code error;
    fs::create_directories(path(folder), error);
    if (error) refuse("cannot make " + path(folder));
  }
  if (!writeFuzzMachine(path("sysroot"))) refuse("cannot write the machine facts");
  setVariable("HOME", path("home"));
  setVariable("XDG_DATA_HOME", path("data"));
  setVariable("XDG_CONFIG_HOME", path("config"));
  setVariable("TMPDIR", path("tmp") + "/");
  setVariable("BRUME_SYSROOT", path("sysroot"));
  for (const char* name : kClearedVariables) ::unsetenv(name);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string Sandbox::path(const std::string& relative) const { return root_ + "/" + relative; }

void Sandbox::clearBrumeFolder() const {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(brumeFolder(), error)) {
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

const Sandbox& enterSandbox() {
  static const Sandbox sandbox;
  static FuzzEnv env(&platform::defaultEnv());
  static platform::ScopedEnvOverride override(&env);
  return sandbox;
}

}  // namespace fuzzsupport
