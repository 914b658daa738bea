#pragma once
// Helpers of the preference tests: captured host log lines, the sandbox's file tree, and
// the documents' folder.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "config/config_test_support.h"
#include "log/logger.h"
#include "prefs/preference_store.h"
#include "support/file_tree.h"
#include "support/logging/host_log_capture.h"
#include "support/sandbox.h"

namespace prefstest {

// The configuration check's helpers: the extension's host log lines, N() and U().
using configtest::HostLogCapture;
using configtest::LoggedLine;
using configtest::N;
using configtest::U;

using testsupport::filesUnder;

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

// Builds the extension's own log, where every "Failure" answer writes its reason: a sample
// of the sandbox's files taken after it already holds the log's files.
inline void startOwnLog() { processLogger(); }

}  // namespace prefstest
