#include "platform/win32/path_info_win32.h"

#include "platform/win32/access_modes_win32.h"
#include "platform/win32/file_open_win32.h"
#include "platform/win32/security_win32.h"

namespace platform::win32 {
namespace {

// FILETIME counts 100 ns steps from 1601-01-01; the Unix epoch is this many microseconds
// later.
constexpr int64_t kEpochOffsetMicros = 11644473600000000ll;
constexpr int64_t kTicksPerMicro = 10;

// The errors that mean no item can be at a path: none there, a folder along it missing or
// a file, a name no item can have, a drive or share that is not there.
bool meansMissing(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return true;
    default:
      return false;
  }
}

PathType typeOf(DWORD attributes, bool onDisk) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return PathType::kSymlink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathType::kDirectory;
  return onDisk ? PathType::kFile : PathType::kOther;
}

uint64_t join32(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

// The type, size, time and attribute of an item; ids and owner are the caller's.
PathInfo basicInfo(DWORD attributes, bool onDisk, DWORD sizeHigh, DWORD sizeLow,
                   const FILETIME& written) {
  PathInfo info;
  info.type = typeOf(attributes, onDisk);
  info.size = info.type == PathType::kFile ? join32(sizeHigh, sizeLow) : 0;
  info.modifiedMicros = unixMicrosOf(written);
  info.readOnly = info.type != PathType::kSymlink && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  info.mode = accessModeOf(info.type, true, info.readOnly);
  return info;
}

// When the item cannot be opened even for its attributes, the folder's listing of it.
PathInfo infoFromAttributes(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    PathInfo info;
    if (!meansMissing(::GetLastError())) info.type = PathType::kUnreadable;
    return info;
  }
  return basicInfo(data.dwFileAttributes, true, data.nFileSizeHigh, data.nFileSizeLow,
                   data.ftLastWriteTime);
}

}  // namespace

int64_t unixMicrosOf(const FILETIME& time) {
  const int64_t ticks = static_cast<int64_t>(join32(time.dwHighDateTime, time.dwLowDateTime));
  return ticks / kTicksPerMicro - kEpochOffsetMicros;
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

PathInfo pathInfoOf(HANDLE item, const BY_HANDLE_FILE_INFORMATION& info) {
  const bool onDisk = ::GetFileType(item) == FILE_TYPE_DISK;
  PathInfo result = basicInfo(info.dwFileAttributes, onDisk, info.nFileSizeHigh, info.nFileSizeLow,
                              info.ftLastWriteTime);
  result.device = info.dwVolumeSerialNumber;
  result.inode = join32(info.nFileIndexHigh, info.nFileIndexLow);
  result.links = info.nNumberOfLinks;
  ItemSecurity security;
  if (security.read(item)) {
    result.ownerId = ownerKeyOf(security.owner());
    result.mode = accessModeOf(result.type, security.othersMayUse(), result.readOnly);
  }
  return result;
}

PathInfo pathInfoOf(HANDLE item) {
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(item) != FILE_TYPE_DISK) {
    PathInfo other;
    other.type = PathType::kOther;
    other.mode = accessModeOf(other.type, true, false);
    return other;
  }
  if (!::GetFileInformationByHandle(item, &info)) return PathInfo();
  return pathInfoOf(item, info);
}

PathInfo pathInfoAt(const std::wstring& path) {
  OpenRequest request;
  request.access = FILE_READ_ATTRIBUTES | READ_CONTROL;
  request.flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
  ScopedHandle item;
  const Status opened = openHandle(path, request, &item);
  if (opened) {
    const PathInfo info = pathInfoOf(item.get());
    if (info.type != PathType::kMissing) return info;
  } else if (meansMissing(static_cast<DWORD>(opened.code()))) {
    return PathInfo();
  }
  return infoFromAttributes(path);
}

}  // namespace platform::win32
