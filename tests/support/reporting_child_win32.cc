// Windows: the child is this test program started again (test_run_again_win32.h), told by
// TAVPREFS_REPORTING_CHILD which of the test's ReportingChild objects it is and by
// TAVPREFS_REPORT_HANDLE the inherited handle of the pipe's writing end. In the child the
// objects made before that one stand for children that have ended having reported nothing;
// that one runs the work in the parent's sandbox and ends the process.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/reporting_child.h"
#include "support/test_run_again_win32.h"

namespace testsupport {
namespace {

constexpr wchar_t kChildVariable[] = L"TAVPREFS_REPORTING_CHILD";
constexpr wchar_t kHandleVariable[] = L"TAVPREFS_REPORT_HANDLE";

// The number of this ReportingChild among those of the running test, from 0.
int nextChildNumber() {
  static const ::testing::TestInfo* counted = nullptr;
  static int made = 0;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test != counted) {
    counted = test;
    made = 0;
  }
  return made++;
}

[[noreturn]] void runChild(const std::function<void(const ReportingChild::Report&)>& work) {
  std::wstring handleText;
  environmentVariable(kHandleVariable, &handleText);
  const HANDLE out = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(std::stoll(handleText)));
  pointFoldersAtParent();
  work([out](int value) {
    DWORD written = 0;
    return ::WriteFile(out, &value, sizeof value, &written, nullptr) && written == sizeof value;
  });
  endProcessNow(0);
}

}  // namespace

ReportingChild::ReportingChild(const std::function<void(const Report& report)>& work) {
  const int number = nextChildNumber();
  std::wstring childNumber;
  if (environmentVariable(kChildVariable, &childNumber)) {
    if (std::stoi(childNumber) == number) runChild(work);
    started_ = true;  // one the parent made and is done with: nothing to read, nothing to end
    return;
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
  // Only the writing end goes to the child.
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const HANDLE child =
      runTestAgain({{kChildVariable, std::to_wstring(number)},
                    {kHandleVariable, std::to_wstring(reinterpret_cast<std::intptr_t>(writeEnd))}},
                   true);
  ::CloseHandle(writeEnd);
  if (child == nullptr) {
    ::CloseHandle(readEnd);
    return;
  }
  started_ = true;
  process_ = reinterpret_cast<std::intptr_t>(child);
  reports_ = reinterpret_cast<std::intptr_t>(readEnd);
}

ReportingChild::~ReportingChild() {
  if (process_ == 0) return;
  kill();
  const HANDLE child = reinterpret_cast<HANDLE>(process_);
  ::WaitForSingleObject(child, INFINITE);
  ::CloseHandle(child);
  ::CloseHandle(reinterpret_cast<HANDLE>(reports_));
}

bool ReportingChild::next(int* value) {
  if (reports_ == 0) return false;
  DWORD read = 0;
  return ::ReadFile(reinterpret_cast<HANDLE>(reports_), value, sizeof *value, &read, nullptr) &&
         read == sizeof *value;
}

void ReportingChild::kill() {
  if (process_ != 0) ::TerminateProcess(reinterpret_cast<HANDLE>(process_), 1);
}

}  // namespace testsupport
