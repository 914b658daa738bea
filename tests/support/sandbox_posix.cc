// The sandbox on Linux: a root folder from mkdtemp, variables through setenv, and the
// registry stand-in's files.
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "support/sandbox.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

std::string baseTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

// The folder of the stand-in's key |subkey| under |registryRoot|, relative to the sandbox.
std::string registryFolder(const std::string& registryRoot, const std::string& subkey) {
  std::string folder = registryRoot == "HKEY_CURRENT_USER"
                           ? "config/Varnell/registry/HKEY_CURRENT_USER"
                           : "sysroot/etc/Varnell/registry/" + registryRoot;
  std::string element;
  for (char c : subkey + "\\") {
    if (c != '\\') {
      element += c;
    } else if (!element.empty()) {
      folder += "/" + element;
      element.clear();
    }
  }
  return folder;
}

}  // namespace

// Nothing beyond the folders and the variables.
struct Sandbox::SystemState {};

Sandbox::Sandbox() {
  std::string pattern = baseTempFolder() + "/tavprefs-sandbox-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    ADD_FAILURE() << "cannot make the sandbox folder under " << pattern;
    root_ = pattern;
    return;
  }
  root_ = buffer.data();
  prepare();
}

Sandbox::~Sandbox() {
  restoreVariables();
  std::error_code ignored;
  // Make everything writable again so that read-only leftovers do not stay behind.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

std::string Sandbox::setRegistryValue(const std::string& registryRoot, const std::string& subkey,
                                      const std::string& name, const std::string& text,
                                      bool finalNewline) const {
  const std::string file = registryFolder(registryRoot, subkey) + "/" + (name.empty() ? "@" : name);
  writeFile(file, finalNewline ? text + "\n" : text);
  return path(file);
}

void Sandbox::removeRegistryValue(const std::string& registryRoot, const std::string& subkey,
                                  const std::string& name) const {
  std::error_code ignored;
  fs::remove(path(registryFolder(registryRoot, subkey) + "/" + (name.empty() ? "@" : name)),
             ignored);
}

std::string Sandbox::setRegistryNumber(const std::string& registryRoot, const std::string& subkey,
                                       const std::string& name, uint32_t number) const {
  return setRegistryValue(registryRoot, subkey, name, std::to_string(number));
}

void Sandbox::putVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

platform::Env& baseEnv() { return platform::defaultEnv(); }

}  // namespace testsupport
