// Windows: the program is started with CreateProcessW, its standard streams the sandbox's
// files opened as inheritable handles; it inherits this process's environment, which the
// sandbox has pointed at its folders. Its output is read as text, line ends and all.
#include <windows.h>

#include <fstream>
#include <sstream>

#include "support/command_line_win32.h"
#include "support/program_run.h"

namespace testsupport {
namespace {

// An inheritable handle, closed when it goes.
class StreamHandle {
 public:
  StreamHandle(const std::wstring& path, DWORD access, DWORD disposition) {
    // TRUE is bInheritHandle: without it the child could not use the handle, even though
    // CreateProcessW is told to pass handles on.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    handle_ = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~StreamHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  StreamHandle(const StreamHandle&) = delete;
  StreamHandle& operator=(const StreamHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The command line is taken by value because CreateProcessW may write into the buffer it is given,
// so it needs a modifiable string of its own.
int runAndWait(const std::wstring& program, std::wstring commandLine, HANDLE in, HANDLE out,
               HANDLE err) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // Without this flag the three handles set below are ignored.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &child)) {
    return -1;
  }
  // Waits without a limit; the exit code is final only once the process has ended.
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  const bool known = GetExitCodeProcess(child.hProcess, &code) != 0;
  // Both handles belong to the caller after a successful start, and the thread's is closed too
  // although it is never used.
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return known ? static_cast<int>(code) : -1;
}

// What a program printed in text mode, its "\r\n" read back as "\n" as on Linux.
std::string textOf(std::string printed) {
  std::string text;
  for (size_t at = 0; at < printed.size(); ++at) {
    // Drops a '\r' only when a '\n' follows directly: "a\r\nb" becomes "a\nb", a lone or final
    // '\r' stays, and "\r\r\n" becomes "\r\n". The size check comes before the look at the next
    // character.
    if (printed[at] != '\r' || at + 1 == printed.size() || printed[at + 1] != '\n') {
      text += printed[at];
    }
  }
  return text;
}

}  // namespace

ProgramRun runProgram(const Sandbox& sandbox, const std::string& program,
                      const std::vector<std::string>& args, const std::string& streamName,
                      const std::string* input) {
  const std::string in = input != nullptr ? sandbox.path("tmp/" + streamName + ".in") : "NUL";
  const std::string out = sandbox.path("tmp/" + streamName + ".out");
  const std::string err = sandbox.path("tmp/" + streamName + ".err");
  if (input != nullptr) std::ofstream(in, std::ios::binary) << *input;
  const std::wstring path = programPath(program);
  std::wstring commandLine = commandLineWord(path);
  for (const std::string& arg : args) commandLine += L" " + commandLineWord(wideText(arg));
  ProgramRun run;
  {
    // The block closes this process's stream handles before the output is read back.
    const StreamHandle inHandle(wideText(in), GENERIC_READ, OPEN_EXISTING);
    const StreamHandle outHandle(wideText(out), GENERIC_WRITE, CREATE_ALWAYS);
    const StreamHandle errHandle(wideText(err), GENERIC_WRITE, CREATE_ALWAYS);
    // If a stream cannot be opened, the program is not started and exitCode keeps its initial -1.
    if (inHandle.get() != INVALID_HANDLE_VALUE && outHandle.get() != INVALID_HANDLE_VALUE &&
        errHandle.get() != INVALID_HANDLE_VALUE) {
      run.exitCode =
          runAndWait(path, commandLine, inHandle.get(), outHandle.get(), errHandle.get());
    }
  }
  run.out = readPrinted(out);
  run.err = readPrinted(err);
  return run;
}

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream data;
  data << file.rdbuf();
  return data.str();
}

std::string readPrinted(const std::string& path) { return textOf(readAll(path)); }

}  // namespace testsupport
