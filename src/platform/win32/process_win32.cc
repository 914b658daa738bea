#include "platform/win32/process_win32.h"

#include <windows.h>

#include "platform/win32/error_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

// The longest path Windows has, in UTF-16 units.
constexpr size_t kMostPathUnits = 32768;

// Closes a process handle on every path.
class ProcessHandle {
 public:
  explicit ProcessHandle(HANDLE handle) : handle_(handle) {}
  ~ProcessHandle() {
    if (handle_ != nullptr) ::CloseHandle(handle_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

// A name that fills the buffer may have been cut: asked again with twice the room.
Status executablePath(std::string* path) {
  for (size_t units = MAX_PATH; units <= kMostPathUnits; units *= 2) {
    std::wstring name(units, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, &name[0], static_cast<DWORD>(units));
    if (length == 0) return lastWin32Error();
    if (length < units) {
      name.resize(length);
      *path = toUtf8(name);
      return Status::ok();
    }
  }
  return win32Error(ERROR_INSUFFICIENT_BUFFER);
}

// Waited on rather than asked for its exit code: a process that ended with the code 259
// (STILL_ACTIVE) would otherwise still seem to run.
bool processRunning(uint32_t pid) {
  if (pid == 0) return false;
  const ProcessHandle process(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
  if (process.get() == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace platform::win32
