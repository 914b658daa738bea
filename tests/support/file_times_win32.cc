/*
 * Opens the existing file by its UTF-16 name, writes the time as a count of 100-nanosecond units,
 * and reports a failed step as a test failure.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "support/file_times.h"

namespace testsupport {
namespace {

// 100-nanosecond intervals from 1601-01-01 to the Unix epoch.
constexpr int64_t kEpochInFileTime = 116444736000000000LL;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

}  // namespace

void setModificationTime(const std::string& path, int64_t seconds) {
  const int size = static_cast<int>(path.size());
  // The first call, with no buffer, only measures; the second fills. With an explicit length no
  // terminator is counted, and wstring supplies its own.
  std::wstring wide(
      static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), size, &wide[0], static_cast<int>(wide.size()));
  // Backup semantics let a directory be opened too.
  const HANDLE file = CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot open " << path << " to stamp it: " << GetLastError();
    return;
  }
  // Second 1 becomes 116444736010000000; times before 1970 are negative and simply subtract.
  const uint64_t units =
      static_cast<uint64_t>(seconds * kFileTimeUnitsPerSecond + kEpochInFileTime);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(units);
  time.dwHighDateTime = static_cast<DWORD>(units >> 32);
  // The null pointer leaves the creation time unchanged.
  if (!SetFileTime(file, nullptr, &time, &time)) {
    ADD_FAILURE() << "cannot stamp " << path << ": " << GetLastError();
  }
  CloseHandle(file);
}

}  // namespace testsupport
