#pragma once
// A processor for tests of the host frame: its handlers answer with their own name, the
// processor's tag and what they were given, so that a test sees which handler ran where.
#include <gtest/gtest.h>

#include <vector>

#include "host/applet_message_manager.h"
#include "support/logging/host_log_capture.h"

using testsupport::captureHostLog;
using testsupport::HostLogLine;

class TestProcessor : public AppletMessageManager {
 public:
  explicit TestProcessor(NativeString tag = u"this") : tag_(std::move(tag)) {}

  MessageResult first(NativeString body) {
    return MessageResult::withText(u"first@" + tag_ + u":" + body);
  }
  MessageResult second(NativeString body) {
    return MessageResult::withText(u"second@" + tag_ + u":" + body);
  }
  MessageResult fixedAnswer(NativeString /*body*/) { return MessageResult::fixed(kFixed); }
  MessageResult onRequest(const MessageRequest& request) {
    return MessageResult::withText(u"request@" + tag_ + u":" + request.senderAppletID + u":" +
                                   request.messageBody);
  }

  static constexpr NativeChar kFixed[] = u"Fixed";

  // Exposes the base's logging helper.
  using AppletMessageManager::logToHost;

 private:
  NativeString tag_;
};

// Clears the process-wide handler maps before and after each test and records the host's
// log lines; the host log function that initWithParams replaces is put back afterwards.
class HostFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { AppletMessageManager::clearHandlersForTesting(); }
  void TearDown() override { AppletMessageManager::clearHandlersForTesting(); }
  std::vector<HostLogLine> hostLogLines() const { return hostLog_.lines(); }
  void clearHostLog() { hostLog_.clear(); }

 private:
  testsupport::HostLogCapture hostLog_;
};
