#pragma once
// Shared pieces of the file-utility tests: a sandbox with fault injection and the
// captured log lines as "level tag: text".
#include <sys/stat.h>

#include <string>
#include <vector>

#include "brumeutils/utf.h"
#include "capturing_logger.h"
#include "platform/fault_injection_env.h"
#include "support/sandbox.h"

namespace filetest {

using Op = platform::FaultInjectionEnv::Op;

inline NativeString n(const std::string& text) { return brume::utf8ToUtf16(text); }

class FileTest : public testsupport::SandboxTest {
 protected:
  FileTest() : fault_(&platform::defaultEnv()), use_(&fault_) {}

  std::string p(const std::string& relative) { return sandbox().path(relative); }
  NativeString np(const std::string& relative) { return n(p(relative)); }
  std::vector<std::string> logged() const {
    std::vector<std::string> result;
    for (const CapturingLogger::Line& line : log_.lines) {
      result.push_back(std::to_string(line.level) + " " + brume::utf16ToUtf8(line.tag) + ": " +
                       brume::utf16ToUtf8(line.text));
    }
    return result;
  }
  platform::PathInfo info(const std::string& relative) {
    return platform::defaultEnv().pathInfo(p(relative));
  }
  void chmod(const std::string& relative, uint32_t mode) {
    ASSERT_TRUE(platform::defaultEnv().setPermissions(p(relative), mode));
  }

  CapturingLogger log_;
  platform::FaultInjectionEnv fault_;
  platform::ScopedEnvOverride use_;
};

}  // namespace filetest
