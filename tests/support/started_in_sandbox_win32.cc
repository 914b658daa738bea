// Linked only into the tests' own builds of the tools (tests/CMakeLists.txt, never into a
// tool that is installed or shipped). On Windows a program that a test starts asks the
// system for the known folders, the registry and the machine's facts, which follow no
// variable there; so before main() this makes SandboxEnv the program's Env, answering for
// the sandbox the test started it in, which the sandbox's BRUME_SYSROOT (<root>\sysroot)
// names, and gives the log's mutex the sandbox's scope. Started outside a sandbox, the
// program is left with the system's answers.
#include <cstdlib>
#include <string>

#include "platform/env.h"
#include "platform/path.h"
#include "platform/win32/mutex_scope_win32.h"
#include "support/sandbox_env_win32.h"

namespace testsupport {
namespace {

constexpr char kSandboxPrefix[] = "tavprefs-sandbox-";

// The sandbox's root folder, or "" when BRUME_SYSROOT names no sandbox's system root.
std::string startedInSandbox() {
  const char* sysroot = std::getenv("BRUME_SYSROOT");
  if (sysroot == nullptr || platform::fileName(sysroot) != "sysroot") return "";
  const std::string root = platform::parentFolder(sysroot);
  return platform::fileName(root).rfind(kSandboxPrefix, 0) == 0 ? root : "";
}

bool answerForTheSandbox() {
  const std::string root = startedInSandbox();
  if (root.empty()) return false;
  answerForSandboxStartedIn(root);
  // The log's mutex is the sandbox's, as in the test programs.
  platform::win32::setMutexNameScopeForTesting(platform::fileName(root));
  // For the program's whole life: the logger may still ask for its folder at exit.
  new platform::ScopedEnvOverride(&sandboxEnv());
  return true;
}

[[maybe_unused]] const bool kAnswersForTheSandbox = answerForTheSandbox();

}  // namespace
}  // namespace testsupport
