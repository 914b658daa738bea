#include "platform/win32/file_version_win32.h"

#include <windows.h>

#include <vector>

#include "platform/win32/error_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

constexpr wchar_t kFixedInfoBlock[] = L"\\";
constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

// What the version calls answer for a file without the resource: it is not there.
Status versionError(DWORD code) {
  switch (code) {
    case ERROR_RESOURCE_DATA_NOT_FOUND:
    case ERROR_RESOURCE_TYPE_NOT_FOUND:
    case ERROR_RESOURCE_NAME_NOT_FOUND:
    case ERROR_RESOURCE_LANG_NOT_FOUND:
    case ERROR_BAD_EXE_FORMAT:
      return Status::error(ErrorKind::kNotFound, static_cast<int>(code));
    default:
      return win32Error(code);
  }
}

Status lastVersionError() { return versionError(::GetLastError()); }

}  // namespace

Status fileVersionOf(const std::string& modulePath, FileVersion* version) {
  // 1. The resource's size, then the resource.
  std::wstring path;
  if (!toWide(modulePath, &path) || modulePath.find('\0') != std::string::npos) {
    return win32Error(ERROR_INVALID_PARAMETER);
  }
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return lastVersionError();
  std::vector<BYTE> resource(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, resource.data())) return lastVersionError();

  // 2. Its fixed part.
  void* block = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(resource.data(), kFixedInfoBlock, &block, &length) || block == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return versionError(ERROR_RESOURCE_DATA_NOT_FOUND);
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(block);
  if (fixed->dwSignature != kFixedInfoSignature) {
    return Status::error(ErrorKind::kInvalidArgument, ERROR_INVALID_DATA);
  }

  // 3. The four numbers of the file version.
  version->major = HIWORD(fixed->dwFileVersionMS);
  version->minor = LOWORD(fixed->dwFileVersionMS);
  version->build = HIWORD(fixed->dwFileVersionLS);
  version->revision = LOWORD(fixed->dwFileVersionLS);
  return Status::ok();
}

}  // namespace platform::win32
