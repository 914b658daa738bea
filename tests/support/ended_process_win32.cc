// Windows: a child made for the purpose is this very program listing no test, waited for
// and its handles closed, so that no process object keeps its id.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/ended_process.h"

namespace testsupport {

uint32_t endedProcessId() {
  wchar_t program[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  if (length == 0 || length == MAX_PATH) {
    ADD_FAILURE() << "no path of the test program: " << GetLastError();
    return 0;
  }
  std::wstring commandLine = L"\"" + std::wstring(program, length) + L"\" --gtest_filter=-*";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(program, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &child)) {
    ADD_FAILURE() << "cannot start a child: " << GetLastError();
    return 0;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return child.dwProcessId;
}

}  // namespace testsupport
