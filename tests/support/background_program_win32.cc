// Windows: CreateProcessW with the files as inheritable handles (NUL as standard input); it
// inherits this process's environment, which the sandbox has pointed at its folders.
#include <windows.h>

#include "support/background_program.h"
#include "support/command_line_win32.h"

namespace testsupport {
namespace {

// An inheritable handle of |path|, made empty for writing or opened for reading.
HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition) {
  // TRUE makes the handle inheritable, without which the child could not use it as a stream.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(wideText(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& outPath, const std::string& errPath) {
  const std::wstring path = programPath(program);
  // Windows passes one string rather than an argument array, so each word is prepared separately
  // and the program's path comes first, as argv[0].
  std::wstring commandLine = commandLineWord(path);
  for (const std::string& arg : args) commandLine += L" " + commandLineWord(wideText(arg));
  const HANDLE in = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null. If any file fails to open,
  // nothing is started and started_ stays false.
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // Without this flag the three stream handles are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION child = {};
    // CreateProcessW may write into the command line, hence the mutable buffer; the TRUE lets the
    // child inherit the handles.
    if (::CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                         nullptr, nullptr, &startup, &child)) {
      ::CloseHandle(child.hThread);
      process_ = reinterpret_cast<std::intptr_t>(child.hProcess);
      started_ = true;
    }
  }
  // The child holds its own inherited copies, so the parent's are closed whether or not it
  // started.
  for (HANDLE handle : {in, out, err}) {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
}

BackgroundProgram::~BackgroundProgram() {
  // Unlike a missing start, an ended child still has a process handle to close.
  if (!started_) return;
  const HANDLE process = reinterpret_cast<HANDLE>(process_);
  if (!ended_) {
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, INFINITE);
  }
  ::CloseHandle(process);
}

bool BackgroundProgram::ended() {
  if (!started_ || ended_) return true;
  // A timeout of 0 only polls, and the handle stays open for the destructor.
  ended_ = ::WaitForSingleObject(reinterpret_cast<HANDLE>(process_), 0) == WAIT_OBJECT_0;
  return ended_;
}

}  // namespace testsupport
