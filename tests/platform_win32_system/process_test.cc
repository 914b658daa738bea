// The host's program, and whether a process still runs.
#include "platform/win32/process_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

// Runs "cmd.exe /c exit <code>" to its end; its process id, which no process has then.
DWORD endedProcess(int exitCode) {
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring program = std::wstring(system) + L"\\cmd.exe";
  std::wstring commandLine = L"cmd.exe /c exit " + std::to_wstring(exitCode);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start cmd.exe: " << ::GetLastError();
    return 0;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, static_cast<DWORD>(exitCode));
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return process.dwProcessId;
}

TEST(Win32ProcessTest, TheExecutableIsThisProgram) {
  std::string path;
  ASSERT_TRUE(executablePath(&path));
  EXPECT_EQ(path.substr(path.size() - 4), ".exe") << path;
  std::wstring widePath;
  ASSERT_TRUE(toWide(path, &widePath));
  const DWORD attributes = ::GetFileAttributesW(widePath.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(Win32ProcessTest, ThisProcessRuns) { EXPECT_TRUE(processRunning(::GetCurrentProcessId())); }

TEST(Win32ProcessTest, NoProcessHasTheIdZero) { EXPECT_FALSE(processRunning(0)); }

// 259 is STILL_ACTIVE, which an exit code cannot tell from a process that runs.
TEST(Win32ProcessTest, AnEndedProcessRunsNoMore) {
  for (const int exitCode : {0, 259}) {
    SCOPED_TRACE(exitCode);
    const DWORD pid = endedProcess(exitCode);
    ASSERT_NE(pid, 0u);
    EXPECT_FALSE(processRunning(pid));
  }
}

}  // namespace
}  // namespace platform::win32
