#include "support/bench_sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace bench {
namespace {

namespace fs = std::filesystem;

const char* const kClearedVariables[] = {"XDG_DOWNLOAD_DIR", "LC_ALL", "LC_MESSAGES", "LANG"};
BenchSandbox* g_current = nullptr;

std::string baseTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

BenchSandbox::BenchSandbox() {
  std::string pattern = baseTempFolder() + "/tavprefs-bench-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) return;
  root_ = buffer.data();
  for (const char* folder : {"home", "data", "config", "tmp", "sysroot"}) {
    makeDirectories(path(folder));
  }
  setVariable("HOME", path("home"));
  setVariable("XDG_DATA_HOME", dataHome());
  setVariable("XDG_CONFIG_HOME", path("config"));
  setVariable("TMPDIR", tempFolder());
  setVariable("BRUME_SYSROOT", path("sysroot"));
  for (const char* name : kClearedVariables) setVariable(name, std::nullopt);
  g_current = this;
}

BenchSandbox::~BenchSandbox() {
  if (g_current == this) g_current = nullptr;
  for (const auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  if (root_.empty()) return;
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string BenchSandbox::path(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "/" + relative;
}

bool BenchSandbox::writeFile(const std::string& absolutePath, const std::string& bytes) {
  if (!makeDirectories(fs::path(absolutePath).parent_path().string())) return false;
  std::ofstream out(absolutePath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool BenchSandbox::makeDirectories(const std::string& absolutePath) {
  std::error_code error;
  fs::create_directories(absolutePath, error);
  return !error;
}

BenchSandbox* BenchSandbox::current() { return g_current; }

void BenchSandbox::setVariable(const char* name, const std::optional<std::string>& value) {
  if (saved_.find(name) == saved_.end()) {
    const char* original = std::getenv(name);
    saved_[name] = original ? std::optional<std::string>(original) : std::nullopt;
  }
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace bench
