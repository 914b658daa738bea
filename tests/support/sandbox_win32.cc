// The sandbox on Windows: a root folder in the temporary folder named after the process and
// a random text, variables
// through _putenv_s (which sets the process's environment too), the variables Windows takes
// its folders from, and SandboxEnv for the known folders and the registry, which no variable
// moves (sandbox_env_win32.h).
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <vector>

#include "platform/win32/mutex_scope_win32.h"
#include "support/sandbox.h"
#include "support/sandbox_env_win32.h"
#include "support/sandbox_registry_win32.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

constexpr char kRootPrefix[] = "tavprefs-sandbox-";
constexpr int kNameAttempts = 100;

std::string randomSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[pick(generator)];
  return suffix;
}

// "tavprefs-sandbox-<process id>-": what the names of this process's sandboxes start with.
std::string namePrefixOf(uint32_t processId) {
  return kRootPrefix + std::to_string(processId) + "-";
}

// A new folder of a name nobody has in |base|; "" when none could be made.
std::string makeRootFolder(const fs::path& base) {
  const std::string prefix = namePrefixOf(platform::defaultEnv().processId());
  std::error_code error;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const fs::path root = base / (prefix + randomSuffix());
    if (fs::create_directory(root, error) && !error) return root.u8string();
  }
  return "";
}

// The process id in a sandbox folder's name; 0 for any other name.
uint32_t processOfSandbox(const std::string& name) {
  const size_t prefix = sizeof kRootPrefix - 1;
  if (name.compare(0, prefix, kRootPrefix) != 0) return 0;
  const size_t end = name.find('-', prefix);
  if (end == std::string::npos || end == prefix) return 0;
  uint32_t id = 0;
  for (size_t i = prefix; i < end; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    id = id * 10 + static_cast<uint32_t>(name[i] - '0');
  }
  return id;
}

// Removes |folder| and everything in it as far as the file system lets it, one folder at a
// time: an entry that cannot be removed (a name that Windows cannot open, such as one
// holding ':') stays behind instead of holding the test up. Read-only items, which
// Windows refuses to delete, are made writable first.
void removeTree(const fs::path& folder) {
  std::error_code error;
  std::vector<fs::path> entries;
  for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    entries.push_back(it->path());
  }
  for (const fs::path& entry : entries) {
    std::error_code ignored;
    if (fs::is_directory(fs::symlink_status(entry, ignored))) {
      removeTree(entry);
    } else {
      fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add, ignored);
      fs::remove(entry, ignored);
    }
  }
  std::error_code ignored;
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add, ignored);
  fs::remove(folder, ignored);
}

// What the sandboxes of ended processes left in |base|: on Windows a folder that the process
// logger holds (never destroyed) cannot be removed while its program runs, so the first
// sandbox of a later program removes it.
void removeSandboxesOfEndedProcesses(const fs::path& base) {
  std::error_code error;
  std::vector<fs::path> left;
  for (auto it = fs::directory_iterator(base, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const uint32_t process = processOfSandbox(it->path().filename().u8string());
    if (process != 0 && process != platform::defaultEnv().processId() &&
        !platform::defaultEnv().processRunning(process)) {
      left.push_back(it->path());
    }
  }
  for (const fs::path& folder : left) removeTree(folder);
}

}  // namespace

struct Sandbox::SystemState {
  bool entered = false;            // innermost from construction to destruction
  const Sandbox* outer = nullptr;  // the innermost one before this one
  // The outermost sandbox (the process's) makes SandboxEnv the process-wide Env.
  std::unique_ptr<platform::ScopedEnvOverride> useSandboxEnv;
};

Sandbox::Sandbox() : system_(std::make_unique<SystemState>()) {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (!error && innermostSandbox() == nullptr) removeSandboxesOfEndedProcesses(base);
  if (!error) root_ = makeRootFolder(base);
  if (root_.empty()) {
    ADD_FAILURE() << "cannot make the sandbox folder in the temporary folder";
    return;
  }
  prepare();
  // What GetTempPathW, the shell and programs of the system take their folders from.
  setEnv("TMP", path("tmp"));
  setEnv("TEMP", path("tmp"));
  setEnv("USERPROFILE", home());
  setEnv("LOCALAPPDATA", dataHome());
  setEnv("APPDATA", configHome());
  // A key of this name can only be left by a process that died.
  deleteRegistryTree(sandboxRegistryKey(*this));
  system_->entered = true;
  system_->outer = exchangeInnermostSandbox(this);
  if (system_->outer == nullptr) {
    system_->useSandboxEnv = std::make_unique<platform::ScopedEnvOverride>(&sandboxEnv());
    // The log's mutex ("Korrin.log") and its kin are this sandbox's, not the session's.
    platform::win32::setMutexNameScopeForTesting(fs::u8path(root_).filename().u8string());
  }
}

Sandbox::~Sandbox() {
  if (!system_->entered) return;
  exchangeInnermostSandbox(system_->outer);
  if (system_->outer == nullptr) platform::win32::setMutexNameScopeForTesting("");
  system_->useSandboxEnv.reset();
  deleteRegistryTree(sandboxRegistryKey(*this));
  deleteRegistryKeyIfEmpty(kSandboxRegistryParent);
  restoreVariables();
  removeTree(fs::u8path(root_));
}

std::string Sandbox::setRegistryValue(const std::string& registryRoot, const std::string& subkey,
                                      const std::string& name, const std::string& text,
                                      bool /*finalNewline: a registry value has no lines*/) const {
  const std::string key = sandboxRegistrySubkey(*this, registryRoot, subkey);
  writeRegistryText(key, name, text);
  return "HKEY_CURRENT_USER\\" + key + "\\" + name;
}

void Sandbox::removeRegistryValue(const std::string& registryRoot, const std::string& subkey,
                                  const std::string& name) const {
  deleteRegistryValue(sandboxRegistrySubkey(*this, registryRoot, subkey), name);
}

std::string Sandbox::setRegistryNumber(const std::string& registryRoot, const std::string& subkey,
                                       const std::string& name, uint32_t number) const {
  const std::string key = sandboxRegistrySubkey(*this, registryRoot, subkey);
  writeRegistryNumber(key, name, number);
  return "HKEY_CURRENT_USER\\" + key + "\\" + name;
}

void Sandbox::putVariable(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
}

platform::Env& baseEnv() { return sandboxEnv(); }

}  // namespace testsupport
