#include "platform/win32/link_paths_win32.h"

#include <cstddef>
#include <vector>

#include "platform/win32/error_win32.h"

namespace platform::win32 {
namespace {

constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";
constexpr wchar_t kObjectPrefix[] = L"\\??\\";
constexpr wchar_t kObjectUncPrefix[] = L"\\??\\UNC\\";
constexpr wchar_t kUncStart[] = L"\\\\";
constexpr DWORD kFinalPathFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
// SYMLINK_FLAG_RELATIVE of the reparse data: the target is relative to the link's folder.
constexpr ULONG kSymlinkRelative = 1;

// The reparse data of a symbolic link or a junction (ntifs.h's REPARSE_DATA_BUFFER, which
// the user-mode headers do not declare).
struct ReparseHeader {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
};
struct LinkNames {
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
};

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

bool isDriveStart(const std::wstring& text, size_t at) {
  return text.size() >= at + 2 && text[at + 1] == L':' &&
         ((text[at] >= L'A' && text[at] <= L'Z') || (text[at] >= L'a' && text[at] <= L'z'));
}

// |path| with the prefix |prefix| (a local device or object manager prefix) taken away
// where the rest has a drive or UNC form of its own.
std::wstring stripPrefix(const std::wstring& path, const wchar_t* prefix,
                         const wchar_t* uncPrefix) {
  if (startsWith(path, uncPrefix)) {
    return kUncStart + path.substr(std::char_traits<wchar_t>::length(uncPrefix));
  }
  const size_t length = std::char_traits<wchar_t>::length(prefix);
  if (startsWith(path, prefix) && isDriveStart(path, length)) return path.substr(length);
  return path;
}

std::wstring namePart(const BYTE* names, size_t namesSize, USHORT offset, USHORT length) {
  if (static_cast<size_t>(offset) + length > namesSize) return std::wstring();
  return std::wstring(reinterpret_cast<const wchar_t*>(names + offset), length / sizeof(wchar_t));
}

}  // namespace

std::wstring withoutLongPathPrefix(const std::wstring& path) {
  return stripPrefix(path, kLongPrefix, kLongUncPrefix);
}

Status finalPathOf(HANDLE item, std::wstring* path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        item, buffer.data(), static_cast<DWORD>(buffer.size()), kFinalPathFlags);
    if (length == 0) return lastWin32Error();
    if (length < buffer.size()) {
      *path = withoutLongPathPrefix(std::wstring(buffer.data(), length));
      return Status::ok();
    }
    buffer.resize(length + 1);
  }
}

Status reparseTargetOf(HANDLE link, std::wstring* target) {
  std::vector<BYTE> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  if (!::DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                         static_cast<DWORD>(data.size()), &got, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_NOT_A_REPARSE_POINT)
      return Status::error(ErrorKind::kInvalidArgument, error);
    return win32Error(error);
  }
  const auto* header = reinterpret_cast<const ReparseHeader*>(data.data());
  // A symbolic link has a word of flags after the names' places; a junction has none.
  size_t namesAt = sizeof(ReparseHeader) + sizeof(LinkNames);
  ULONG flags = 0;
  if (header->tag == IO_REPARSE_TAG_SYMLINK) {
    flags = *reinterpret_cast<const ULONG*>(data.data() + namesAt);
    namesAt += sizeof(ULONG);
  } else if (header->tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return win32Error(ERROR_NOT_SUPPORTED);
  }
  if (got < namesAt) return win32Error(ERROR_INVALID_DATA);
  const auto* names = reinterpret_cast<const LinkNames*>(data.data() + sizeof(ReparseHeader));
  const BYTE* buffer = data.data() + namesAt;
  const size_t bufferSize = got - namesAt;
  // The name shown to people is the target as it was given; the substitute name is the
  // system's form of it, used when no print name was stored.
  std::wstring text = namePart(buffer, bufferSize, names->printOffset, names->printLength);
  if (text.empty()) {
    text = namePart(buffer, bufferSize, names->substituteOffset, names->substituteLength);
    if ((flags & kSymlinkRelative) == 0) text = stripPrefix(text, kObjectPrefix, kObjectUncPrefix);
  }
  *target = std::move(text);
  return Status::ok();
}

}  // namespace platform::win32
