#pragma once
// Helpers of the preference tests: captured host log lines, the sandbox's file tree, and
// the documents' folder.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "brumeutils/string_utils.h"
#include "prefs/preference_store.h"
#include "support/sandbox.h"

namespace prefstest {

struct LoggedLine {
  int level;
  std::string className;
  std::string text;
};

// Installs a host logging function that keeps every line; removes it at the end.
class HostLogCapture {
 public:
  HostLogCapture();
  ~HostLogCapture();
  std::vector<LoggedLine> lines() const;
  bool contains(int level, const std::string& text) const;
  void clear();
};

// Every regular file and link under |root|, as paths relative to it.
std::set<std::string> filesUnder(const std::string& root);

// A sandbox with the documents' folder made (as the installation makes it) and a fresh
// preference store.
class PrefsTest : public testsupport::SandboxTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // "<data>/Varnell/Brume/" + |name|, relative to the sandbox.
  static std::string docRelative(const std::string& name) { return "data/Varnell/Brume/" + name; }
  std::string docPath(const std::string& name) { return sandbox().path(docRelative(name)); }
  prefs::PreferenceStore& store() { return *prefs::PreferenceStore::instance(); }
};

inline NativeString N(const std::string& s) { return brume::toNative(s); }
inline std::string U(const NativeString& s) { return brume::toUtf8(s); }

}  // namespace prefstest
