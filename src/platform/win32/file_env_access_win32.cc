// Whether the user may read and write a file, asked of the file itself: the read-only
// attribute, then AccessCheck of its security for the process token.
#include <windows.h>

#include <vector>

#include "platform/win32/error_win32.h"
#include "platform/win32/file_env_win32.h"
#include "platform/win32/file_open_win32.h"
#include "platform/win32/handle_win32.h"

namespace platform::win32 {
namespace {

constexpr SECURITY_INFORMATION kSecurityParts =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// The security descriptor of the item at |path| (links followed).
Status readSecurity(const std::wstring& path, std::vector<BYTE>* descriptor) {
  DWORD needed = 0;
  ::GetFileSecurityW(path.c_str(), kSecurityParts, nullptr, 0, &needed);
  if (needed == 0) return lastWin32Error();
  descriptor->assign(needed, 0);
  if (!::GetFileSecurityW(path.c_str(), kSecurityParts, descriptor->data(), needed, &needed)) {
    return lastWin32Error();
  }
  return Status::ok();
}

// The process token as AccessCheck takes it: an impersonation token.
Status impersonationToken(ScopedHandle* token) {
  HANDLE process = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process)) {
    return lastWin32Error();
  }
  ScopedHandle processToken(process);
  HANDLE duplicate = nullptr;
  if (!::DuplicateToken(processToken.get(), SecurityImpersonation, &duplicate)) {
    return lastWin32Error();
  }
  token->reset(duplicate);
  return Status::ok();
}

}  // namespace

Status Win32FileEnv::mayReadAndWrite(const std::string& path, bool* allowed) {
  std::wstring wide;
  Status status = widePath(path, &wide);
  if (!status) return status;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastWin32Error();
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    *allowed = false;
    return Status::ok();
  }
  std::vector<BYTE> descriptor;
  status = readSecurity(wide, &descriptor);
  if (!status) return status;
  ScopedHandle token;
  status = impersonationToken(&token);
  if (!status) return status;
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                             FILE_ALL_ACCESS};
  DWORD desired = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
  ::MapGenericMask(&desired, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesLength = sizeof(privileges);
  DWORD granted = 0;
  BOOL accessStatus = FALSE;
  if (!::AccessCheck(descriptor.data(), token.get(), desired, &mapping, &privileges,
                     &privilegesLength, &granted, &accessStatus)) {
    return lastWin32Error();
  }
  *allowed = accessStatus != FALSE;
  return Status::ok();
}

}  // namespace platform::win32
