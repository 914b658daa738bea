#include "prefs_test_support.h"

#include <cstdarg>
#include <filesystem>

#include "brumeutils/wide_format.h"
#include "prefs/host_log.h"

namespace prefstest {
namespace {

std::mutex g_mutex;
std::vector<LoggedLine> g_lines;  // GUARDED_BY(g_mutex)

// Keeps the extension's own lines; the utility library's share the callback.
void captureLine(int level, const char16_t* component, const char16_t* className,
                 const char16_t* /*context1*/, const char16_t* /*context2*/, const char16_t* format,
                 ...) {
  if (NativeString(component) != prefs::kHostLogComponent) return;
  va_list args;
  va_start(args, format);
  NativeString text = brume::formatWideV(format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.push_back(LoggedLine{level, U(className), U(text)});
}

}  // namespace

HostLogCapture::HostLogCapture() {
  clear();
  brume::setHostLogFunction(&captureLine);
}

HostLogCapture::~HostLogCapture() { brume::setHostLogFunction(nullptr); }

std::vector<LoggedLine> HostLogCapture::lines() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lines;
}

bool HostLogCapture::contains(int level, const std::string& text) const {
  for (const LoggedLine& line : lines()) {
    if (line.level == level && line.text == text) return true;
  }
  return false;
}

void HostLogCapture::clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.clear();
}

std::set<std::string> filesUnder(const std::string& root) {
  namespace fs = std::filesystem;
  std::set<std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_directory(error)) files.insert(fs::relative(it->path(), root).string());
  }
  return files;
}

void PrefsTest::SetUp() {
  sandbox().makeDirectories("data/Varnell/Brume");
  prefs::PreferenceStore::createInstance();
}

void PrefsTest::TearDown() { prefs::PreferenceStore::destroyInstance(); }

}  // namespace prefstest
