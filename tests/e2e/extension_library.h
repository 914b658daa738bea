#pragma once
// The built extension as a host sees it: loaded once per process from
// TAVPREFS_LIBRARY_PATH (dlopen; LoadLibraryW on Windows) and reached only through its
// three exports.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "support/logging/host_log_capture.h"
#include "support/sandbox.h"
#include "tavprefs/extension.h"

namespace e2e {

using Text = std::u16string;

struct Exports {
  TavPrefsInitializeFunction initialize = nullptr;
  TavPrefsProcessMessageFunction processMessage = nullptr;
  TavPrefsFinalizeFunction finalize = nullptr;
};

// The exports of the library, loaded on first use; fails the test when it cannot load.
const Exports& extension();

// The host's logging callback records every line the library sends.
using LogLine = testsupport::HostLogLine;
using testsupport::captureHostLog;
inline std::vector<LogLine> logLines() { return testsupport::recordedHostLog(); }
inline void clearLog() { testsupport::clearRecordedHostLog(); }

inline const tavprefs_char* wide(const Text& text) {
  return reinterpret_cast<const tavprefs_char*>(text.c_str());
}
inline Text copyText(const tavprefs_char* text) {
  return text == nullptr ? Text() : Text(reinterpret_cast<const char16_t*>(text));
}
std::string utf8(const Text& text);  // lone surrogates as U+FFFD
Text utf16(const std::string& text);

// A request record with every string set (empty unless given) and version 3.
class RequestRecord {
 public:
  RequestRecord(Text name, Text body);
  HostRequestRecord* get();
  Text name, body, targetProcessor, targetKind = u"Core";

 private:
  Text empty_;
  HostRequestRecord record_;
};

// An answer with the release function it came with; released on destruction.
struct Answer {
  const tavprefs_char* text = nullptr;
  HostReleaseFunction release = nullptr;
  Answer() = default;
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;
  ~Answer();
  Text value() const { return copyText(text); }
};

// Sends |name| with |body| through processMessage.
void send(const Text& name, const Text& body, Answer& answer);
// The answer to |name| with the body "<tavprefs>" + |inner| + "</tavprefs>".
Text ask(const Text& name, const Text& inner);

// Each test: a sandbox, the library initialised with the recording log callback before it
// and finalised after it.
class ExtensionTest : public testsupport::SandboxTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The start-up document used by SetUp.
  static const Text& startupDocument();
  bool initialised_ = false;
};

}  // namespace e2e
