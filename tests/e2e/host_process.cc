#include "host_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace e2e {
using testsupport::readPrinted;

HostRun runPrefsHost(const testsupport::Sandbox& sandbox, const std::vector<std::string>& args,
                     const std::string& input) {
  return testsupport::runProgram(sandbox, TAVPREFS_HOST_PATH, args, "host", &input);
}

BackgroundHost::BackgroundHost(const testsupport::Sandbox& sandbox,
                               const std::vector<std::string>& args)
    : outPath_(sandbox.path("tmp/background.out")),
      errPath_(sandbox.path("tmp/background.err")),
      program_(TAVPREFS_HOST_PATH, args, outPath_, errPath_) {
  if (!program_.started()) ADD_FAILURE() << "cannot start " << TAVPREFS_HOST_PATH;
}

bool BackgroundHost::waitForOutput(const std::string& text, int timeoutMillis) {
  return waitFor(outPath_, text, timeoutMillis);
}

bool BackgroundHost::waitForError(const std::string& text, int timeoutMillis) {
  return waitFor(errPath_, text, timeoutMillis);
}

bool BackgroundHost::waitFor(const std::string& stream, const std::string& text,
                             int timeoutMillis) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
  for (;;) {
    if (readPrinted(stream).find(text) != std::string::npos) return true;
    if (ended_ || std::chrono::steady_clock::now() > deadline) return false;
    if (program_.ended()) {
      ended_ = true;  // one more look at what it wrote before it ended
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::string BackgroundHost::out() const { return readPrinted(outPath_); }
std::string BackgroundHost::err() const { return readPrinted(errPath_); }

}  // namespace e2e
