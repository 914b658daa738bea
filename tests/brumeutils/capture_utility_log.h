#pragma once
// A fixture whose tests see what the utility log sink hands the host.
#include <gtest/gtest.h>

#include <vector>

#include "support/logging/host_log_capture.h"

using CapturedUtilityLog = testsupport::HostLogLine;

class UtilityLogCaptureTest : public ::testing::Test {
 protected:
  std::vector<CapturedUtilityLog> logs() const { return capture_.lines(); }
  void clearLogs() { capture_.clear(); }

 private:
  testsupport::HostLogCapture capture_;
};
