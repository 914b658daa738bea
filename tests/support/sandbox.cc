// What the sandbox is on every system: its folders, its variables and the file helpers.
// Making the root, setting variables, the registry and removing the tree are the system's
// (sandbox_posix.cc, sandbox_win32.cc).
#include "support/sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

const char* const kFolders[] = {"home", "data", "config", "tmp", "sysroot"};
const char* const kClearedVariables[] = {"XDG_DOWNLOAD_DIR", "XDG_DOCUMENTS_DIR", "LC_ALL",
                                         "LC_MESSAGES", "LANG"};

// |relative| with the platform's separator in place of each "/".
std::string inPlatformForm(std::string relative) {
  for (char& c : relative) {
    if (c == '/') c = platform::pathSeparator();
  }
  return relative;
}

// A UTF-8 path as the file system library takes it.
fs::path fileSystemPath(const std::string& path) { return fs::u8path(path); }

}  // namespace

void Sandbox::prepare() {
  for (const char* folder : kFolders) makeDirectories(folder);
  setEnv("HOME", home());
  setEnv("XDG_DATA_HOME", dataHome());
  setEnv("XDG_CONFIG_HOME", configHome());
  setEnv("TMPDIR", tempFolder());
  setEnv("BRUME_SYSROOT", sysroot());
  for (const char* name : kClearedVariables) unsetEnv(name);
}

void Sandbox::restoreVariables() {
  for (const auto& [name, value] : saved_) putVariable(name, value);
}

std::string Sandbox::path(const std::string& relative) const {
  if (relative.empty()) return root_;
  return platform::joinPath(root_, inPlatformForm(relative));
}

std::string Sandbox::sysrootPath(const std::string& relative) const {
  return platform::joinPath(sysroot(), inPlatformForm(relative));
}

void Sandbox::writeFile(const std::string& relative, const std::string& bytes) const {
  const fs::path file = fileSystemPath(path(relative));
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path(relative);
}

std::string Sandbox::readFile(const std::string& relative) const {
  std::ifstream in(fileSystemPath(path(relative)), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path(relative);
    return "";
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Sandbox::exists(const std::string& relative) const {
  std::error_code error;
  return fs::symlink_status(fileSystemPath(path(relative)), error).type() !=
             fs::file_type::not_found &&
         !error;
}

void Sandbox::makeDirectories(const std::string& relative) const {
  std::error_code error;
  fs::create_directories(fileSystemPath(path(relative)), error);
  if (error) ADD_FAILURE() << "cannot create " << path(relative) << ": " << error.message();
}

void Sandbox::makeSymlink(const std::string& target, const std::string& relative) const {
  const fs::path link = fileSystemPath(path(relative));
  std::error_code error;
  fs::create_directories(link.parent_path(), error);
  fs::create_symlink(fileSystemPath(target), link, error);
  if (error) ADD_FAILURE() << "cannot link " << path(relative) << ": " << error.message();
}

void Sandbox::remember(const std::string& name) {
  if (saved_.count(name) != 0) return;
  const char* value = std::getenv(name.c_str());
  saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void Sandbox::setEnv(const std::string& name, const std::string& value) {
  remember(name);
  putVariable(name, value);
}

void Sandbox::unsetEnv(const std::string& name) {
  remember(name);
  putVariable(name, std::nullopt);
}

}  // namespace testsupport
