#pragma once
// Installs a capturing utility log function for the lifetime of a test and restores the
// previous one afterwards. The function is a C variadic function, like the host's.
#include <gtest/gtest.h>

#include <vector>

#include "brumeutils/strings.h"
#include "brumeutils/utility_log_sink.h"

struct CapturedUtilityLog {
  int level;
  NativeString component;
  NativeString className;
  NativeString sourceFile;
  NativeString functionName;
  NativeString format;
  NativeString text;  // the format applied to its arguments
};

std::vector<CapturedUtilityLog>& capturedUtilityLogs();
void captureUtilityLog(int level, const char16_t* component, const char16_t* className,
                       const char16_t* sourceFile, const char16_t* functionName,
                       const char16_t* format, ...);

class UtilityLogCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = brume::hostLogFunction();
    capturedUtilityLogs().clear();
    brume::setHostLogFunction(&captureUtilityLog);
  }
  void TearDown() override {
    brume::setHostLogFunction(previous_);
    capturedUtilityLogs().clear();
  }
  const std::vector<CapturedUtilityLog>& logs() const { return capturedUtilityLogs(); }

 private:
  brume::HostLogFunction previous_ = nullptr;
};
