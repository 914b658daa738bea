// Windows: the program is started with CreateProcessW, its standard streams the sandbox's
// files opened as inheritable handles; it inherits this process's environment, which the
// sandbox has pointed at its folders. Its output is read as text, line ends and all.
#include <windows.h>

#include <fstream>
#include <sstream>

#include "support/program_run.h"

namespace testsupport {
namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], length);
  return result;
}

// A path of the build as the cross build names it ("/work/..."), on wine's drive of the
// root; ".exe" added when the name has none.
std::wstring programPath(const std::string& program) {
  std::string path = program;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  const size_t slash = path.rfind('\\');
  if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) path += ".exe";
  return wide(path);
}

// |arg| as one word of a command line, as the C runtime splits it: backslashes are doubled
// only where a quote follows them.
std::wstring quote(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// An inheritable handle, closed when it goes.
class StreamHandle {
 public:
  StreamHandle(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    handle_ = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~StreamHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  StreamHandle(const StreamHandle&) = delete;
  StreamHandle& operator=(const StreamHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

int runAndWait(const std::wstring& program, std::wstring commandLine, HANDLE in, HANDLE out,
               HANDLE err) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &child)) {
    return -1;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  const bool known = GetExitCodeProcess(child.hProcess, &code) != 0;
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return known ? static_cast<int>(code) : -1;
}

// What a program printed in text mode, its "\r\n" read back as "\n" as on Linux.
std::string textOf(std::string printed) {
  std::string text;
  for (size_t at = 0; at < printed.size(); ++at) {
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
  std::wstring commandLine = quote(path);
  for (const std::string& arg : args) commandLine += L" " + quote(wide(arg));
  ProgramRun run;
  {
    const StreamHandle inHandle(wide(in), GENERIC_READ, OPEN_EXISTING);
    const StreamHandle outHandle(wide(out), GENERIC_WRITE, CREATE_ALWAYS);
    const StreamHandle errHandle(wide(err), GENERIC_WRITE, CREATE_ALWAYS);
    if (inHandle.get() != INVALID_HANDLE_VALUE && outHandle.get() != INVALID_HANDLE_VALUE &&
        errHandle.get() != INVALID_HANDLE_VALUE) {
      run.exitCode =
          runAndWait(path, commandLine, inHandle.get(), outHandle.get(), errHandle.get());
    }
  }
  run.out = textOf(readAll(out));
  run.err = textOf(readAll(err));
  return run;
}

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream data;
  data << file.rdbuf();
  return data.str();
}

}  // namespace testsupport
