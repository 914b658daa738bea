#include "support/sandbox.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

const char* const kClearedVariables[] = {"XDG_DOWNLOAD_DIR", "XDG_DOCUMENTS_DIR", "LC_ALL",
                                         "LC_MESSAGES", "LANG"};

std::string baseTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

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
  for (const char* folder : {"home", "data", "config", "tmp", "sysroot"}) {
    makeDirectories(folder);
  }
  setEnv("HOME", home());
  setEnv("XDG_DATA_HOME", dataHome());
  setEnv("XDG_CONFIG_HOME", configHome());
  setEnv("TMPDIR", tempFolder());
  setEnv("BRUME_SYSROOT", sysroot());
  for (const char* name : kClearedVariables) unsetEnv(name);
}

Sandbox::~Sandbox() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::error_code ignored;
  // Make everything writable again so that read-only leftovers do not stay behind.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

std::string Sandbox::path(const std::string& relative) const {
  if (relative.empty()) return root_;
  return root_ + "/" + relative;
}

std::string Sandbox::sysrootPath(const std::string& relative) const {
  return sysroot() + "/" + relative;
}

void Sandbox::writeFile(const std::string& relative, const std::string& bytes) const {
  const fs::path file = path(relative);
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << file;
}

std::string Sandbox::readFile(const std::string& relative) const {
  std::ifstream in(path(relative), std::ios::binary);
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
  return fs::symlink_status(path(relative), error).type() != fs::file_type::not_found && !error;
}

void Sandbox::makeDirectories(const std::string& relative) const {
  std::error_code error;
  fs::create_directories(path(relative), error);
  if (error) ADD_FAILURE() << "cannot create " << path(relative) << ": " << error.message();
}

void Sandbox::makeSymlink(const std::string& target, const std::string& relative) const {
  const fs::path link = path(relative);
  std::error_code error;
  fs::create_directories(link.parent_path(), error);
  fs::create_symlink(target, link, error);
  if (error) ADD_FAILURE() << "cannot link " << link << ": " << error.message();
}

std::string Sandbox::registryFolder(const std::string& registryRoot,
                                    const std::string& subkey) const {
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

std::string Sandbox::setRegistryValue(const std::string& registryRoot, const std::string& subkey,
                                      const std::string& name, const std::string& text,
                                      bool finalNewline) const {
  const std::string file = registryFolder(registryRoot, subkey) + "/" + (name.empty() ? "@" : name);
  writeFile(file, finalNewline ? text + "\n" : text);
  return path(file);
}

void Sandbox::remember(const std::string& name) {
  if (saved_.count(name) != 0) return;
  const char* value = std::getenv(name.c_str());
  saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void Sandbox::setEnv(const std::string& name, const std::string& value) {
  remember(name);
  ::setenv(name.c_str(), value.c_str(), 1);
}

void Sandbox::unsetEnv(const std::string& name) {
  remember(name);
  ::unsetenv(name.c_str());
}

}  // namespace testsupport
