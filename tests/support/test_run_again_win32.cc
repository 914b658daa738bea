#include "support/test_run_again_win32.h"

#include <gtest/gtest.h>

#include "support/command_line_win32.h"

namespace testsupport {
namespace {

// The variables through which the sandbox points the library at its folders.
const wchar_t* const kFolderVariables[] = {L"TMP", L"TEMP", L"USERPROFILE", L"LOCALAPPDATA",
                                           L"APPDATA"};

std::wstring parentVariable(const wchar_t* name) {
  return L"TAVPREFS_PARENT_" + std::wstring(name);
}

}  // namespace

bool environmentVariable(const std::wstring& name, std::wstring* value) {
  const DWORD needed = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (needed == 0) return false;
  std::wstring text(needed, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(name.c_str(), &text[0], needed);
  text.resize(length);
  *value = text;
  return true;
}

HANDLE runTestAgain(const std::vector<std::pair<std::wstring, std::wstring>>& variables,
                    bool inheritHandles) {
  wchar_t file[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, file, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return nullptr;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::wstring commandLine = commandLineWord(file) + L" " + commandLineWord(wideText(filter));
  // The child inherits this process's environment: set for it, and taken back after.
  std::vector<std::wstring> added;
  for (const auto& [name, value] : variables) {
    ::SetEnvironmentVariableW(name.c_str(), value.c_str());
    added.push_back(name);
  }
  for (const wchar_t* name : kFolderVariables) {
    std::wstring value;
    if (environmentVariable(name, &value)) {
      ::SetEnvironmentVariableW(parentVariable(name).c_str(), value.c_str());
      added.push_back(parentVariable(name));
    }
  }
  // What the child prints goes where this process's output goes, as a forked child's does.
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child = {};
  const BOOL started =
      ::CreateProcessW(file, &commandLine[0], nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                       CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child);
  for (const std::wstring& name : added) ::SetEnvironmentVariableW(name.c_str(), nullptr);
  if (!started) return nullptr;
  ::CloseHandle(child.hThread);
  return child.hProcess;
}

void pointFoldersAtParent() {
  for (const wchar_t* name : kFolderVariables) {
    std::wstring value;
    if (environmentVariable(parentVariable(name), &value)) {
      ::SetEnvironmentVariableW(name, value.c_str());
    }
  }
}

void endProcessNow(unsigned code) {
  ::TerminateProcess(::GetCurrentProcess(), code);
  for (;;) ::Sleep(INFINITE);
}

}  // namespace testsupport
