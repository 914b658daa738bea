#include "support/bench_sandbox.h"

#include <filesystem>
#include <fstream>

namespace bench {
namespace {

namespace fs = std::filesystem;

BenchSandbox* g_current = nullptr;

}  // namespace

BenchSandbox::BenchSandbox() { g_current = this; }

BenchSandbox::~BenchSandbox() {
  if (g_current == this) g_current = nullptr;
}

bool BenchSandbox::ready() const {
  std::error_code error;
  return fs::is_directory(sandbox_.path("tmp"), error);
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

}  // namespace bench
