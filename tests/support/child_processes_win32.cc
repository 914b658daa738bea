// Windows has no fork: each child is this test program started again (CreateProcessW of its
// own file) with only the running test, told by TAVPREFS_CHILD_PROCESS which child it is.
// The child runs the test as far as its call of runInProcessesOfThreads, which then points
// the folder variables back at the parent's sandbox (the child's fixture made a sandbox of
// its own), runs the child's threads and ends the process: what a forked child does from
// the same call on.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/child_processes.h"
#include "support/command_line_win32.h"

namespace testsupport {
namespace {

constexpr wchar_t kChildVariable[] = L"TAVPREFS_CHILD_PROCESS";
// The variables through which the sandbox points the library at its folders.
const wchar_t* const kFolderVariables[] = {L"TMP", L"TEMP", L"USERPROFILE", L"LOCALAPPDATA",
                                           L"APPDATA"};

std::wstring parentVariable(const wchar_t* name) {
  return L"TAVPREFS_PARENT_" + std::wstring(name);
}

// The variable's value; false when it is not set.
bool variable(const std::wstring& name, std::wstring* value) {
  const DWORD needed = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (needed == 0) return false;
  std::wstring text(needed, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(name.c_str(), &text[0], needed);
  text.resize(length);
  *value = text;
  return true;
}

[[noreturn]] void runChild(int process, int threads,
                           const std::function<bool(int process, int thread)>& work) {
  for (const wchar_t* name : kFolderVariables) {
    std::wstring value;
    if (variable(parentVariable(name), &value)) ::SetEnvironmentVariableW(name, value.c_str());
  }
  std::atomic<int> failures{0};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&failures, &work, process, t] {
      if (!work(process, t)) ++failures;
    });
  }
  for (std::thread& thread : running) thread.join();
  // Nothing of the test's own is run or released any more, as after _exit.
  ::TerminateProcess(::GetCurrentProcess(), failures == 0 ? 0 : 1);
  for (;;) ::Sleep(INFINITE);
}

// Starts this program again as child |process| of the running test; null when it cannot.
HANDLE startChild(int process) {
  wchar_t file[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, file, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return nullptr;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::wstring commandLine = commandLineWord(file) + L" " + commandLineWord(wideText(filter));
  // Inherited: this process's environment, with the child's number and the folders.
  ::SetEnvironmentVariableW(kChildVariable, std::to_wstring(process).c_str());
  for (const wchar_t* name : kFolderVariables) {
    std::wstring value;
    if (variable(name, &value))
      ::SetEnvironmentVariableW(parentVariable(name).c_str(), value.c_str());
  }
  // What the child prints goes where this process's output goes, as a forked child's does.
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child = {};
  const BOOL started = ::CreateProcessW(file, &commandLine[0], nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child);
  ::SetEnvironmentVariableW(kChildVariable, nullptr);
  for (const wchar_t* name : kFolderVariables) {
    ::SetEnvironmentVariableW(parentVariable(name).c_str(), nullptr);
  }
  if (!started) return nullptr;
  ::CloseHandle(child.hThread);
  return child.hProcess;
}

}  // namespace

bool runInProcessesOfThreads(int processes, int threads,
                             const std::function<bool(int process, int thread)>& work) {
  std::wstring childNumber;
  if (variable(kChildVariable, &childNumber)) runChild(std::stoi(childNumber), threads, work);
  bool allPassed = true;
  std::vector<HANDLE> children;
  for (int p = 0; p < processes; ++p) {
    const HANDLE child = startChild(p);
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
