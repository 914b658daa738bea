#pragma once
// Shared pieces of the file-utility tests: a sandbox with fault injection and the
// captured log lines as "level tag: text".
#include <sys/stat.h>

#include <string>
#include <vector>

#include "brumeutils/utf.h"
#include "platform/fault_injection_env.h"
#include "support/fault_injection_test.h"
#include "support/logging/line_logger.h"
#include "support/sandbox.h"

namespace filetest {

using Op = platform::FaultInjectionEnv::Op;

inline NativeString n(const std::string& text) { return brume::utf8ToUtf16(text); }

class FileTest : public testsupport::FaultInjectionTest {
 protected:
  std::string p(const std::string& relative) { return sandbox().path(relative); }
  NativeString np(const std::string& relative) { return n(p(relative)); }
  std::vector<std::string> logged() const { return log_.lines(); }
  platform::PathInfo info(const std::string& relative) {
    return platform::defaultEnv().pathInfo(p(relative));
  }
  void chmod(const std::string& relative, uint32_t mode) {
    ASSERT_TRUE(platform::defaultEnv().setPermissions(p(relative), mode));
  }

  testsupport::InstalledLineLogger log_;
};

}  // namespace filetest
