// Windows: each child is this test program started again with the running test alone
// (test_run_again_win32.h), told by TAVPREFS_CHILD_PROCESS which child it is. Its call of
// runInProcessesOfThreads runs the child's threads in the parent's sandbox and ends the
// process: what a forked child does from the same call on.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/child_processes.h"
#include "support/test_run_again_win32.h"

namespace testsupport {
namespace {

constexpr wchar_t kChildVariable[] = L"TAVPREFS_CHILD_PROCESS";

[[noreturn]] void runChild(int process, int threads,
                           const std::function<bool(int process, int thread)>& work) {
  pointFoldersAtParent();
  std::atomic<int> failures{0};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&failures, &work, process, t] {
      if (!work(process, t)) ++failures;
    });
  }
  for (std::thread& thread : running) thread.join();
  endProcessNow(failures == 0 ? 0 : 1);
}

}  // namespace

bool runInProcessesOfThreads(int processes, int threads,
                             const std::function<bool(int process, int thread)>& work) {
  std::wstring childNumber;
  if (environmentVariable(kChildVariable, &childNumber)) {
    runChild(std::stoi(childNumber), threads, work);
  }
  bool allPassed = true;
  std::vector<HANDLE> children;
  for (int p = 0; p < processes; ++p) {
    const HANDLE child = runTestAgain({{kChildVariable, std::to_wstring(p)}}, false);
    if (child == nullptr) {
      allPassed = false;
      break;
    }
    children.push_back(child);
  }
  for (HANDLE child : children) {
    DWORD code = 1;
    const bool passed = ::WaitForSingleObject(child, INFINITE) == WAIT_OBJECT_0 &&
                        ::GetExitCodeProcess(child, &code) && code == 0;
    allPassed = allPassed && passed;
    ::CloseHandle(child);
  }
  return allPassed;
}

}  // namespace testsupport
