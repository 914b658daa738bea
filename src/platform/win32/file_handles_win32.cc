/*
 * Moves bytes through open Win32 handles, looping because one call may move less than was asked.
 * writeAll, readUpTo and copyContents work from the handle's current position, while
 * Win32RandomAccessFile::read gives each call its own offset. openWritableFile turns an OpenMode
 * into access and disposition, opens the file and passes the handle to a Win32WritableFile, whose
 * append uses writeAll. Output parameters are set only on success.
 */
#include "platform/win32/file_handles_win32.h"

#include <algorithm>
#include <vector>

#include "platform/win32/error_win32.h"
#include "platform/win32/path_info_win32.h"

namespace platform::win32 {
namespace {

constexpr size_t kCopyChunkBytes = 64 * 1024;
// The most one ReadFile or WriteFile is asked to move.
constexpr DWORD kMostPerCall = 1u << 30;
// The first read of a file whose size is not known.
constexpr uint64_t kReadStepBytes = 4096;

// FILE_APPEND_DATA without the right to write data makes the system put each write at the current
// end of the file, even when others append too. Emptying a file needs GENERIC_WRITE.
DWORD accessFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::kAppend:
    case OpenMode::kAppendExisting:
      return FILE_APPEND_DATA | SYNCHRONIZE | READ_CONTROL;
    case OpenMode::kTruncate:
    case OpenMode::kCreateNew:
      break;
  }
  return GENERIC_WRITE | READ_CONTROL;
}

// kTruncate opens with OPEN_ALWAYS, which keeps the content, so a file is emptied only after
// openRegularFile has accepted it.
DWORD dispositionFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::kTruncate:
    case OpenMode::kAppend:
      return OPEN_ALWAYS;
    case OpenMode::kCreateNew:
      return CREATE_NEW;
    case OpenMode::kAppendExisting:
      break;
  }
  return OPEN_EXISTING;
}

Status truncateToZero(HANDLE file) {
  // SetEndOfFile cuts at the current position, so the pointer goes to the start first.
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(file)) {
    return lastWin32Error();
  }
  return Status::ok();
}

}  // namespace

Status writeAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    // The minimum is taken before the cast: 4 GiB cast straight to DWORD would be 0.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(size, kMostPerCall));
    DWORD written = 0;
    if (!::WriteFile(file, data, want, &written, nullptr)) return lastWin32Error();
    // A success that moved nothing would otherwise repeat forever.
    if (written == 0) return win32Error(ERROR_WRITE_FAULT);
    data += written;
    size -= written;
  }
  return Status::ok();
}

// The expected size only sets the first buffer. For a 10-byte file with 11 expected, the first
// read gets 10 and the second gets 0, which shows the end without growing the buffer.
Status readUpTo(HANDLE file, uint64_t limit, uint64_t expected, std::string* data) {
  std::string result;
  result.resize(
      static_cast<size_t>(std::min<uint64_t>(limit, expected > 0 ? expected : kReadStepBytes)));
  size_t done = 0;
  while (done < limit) {
    // Doubles up to the limit: 4096, 8192, then 10000 for a limit of 10000.
    if (done == result.size()) {
      result.resize(static_cast<size_t>(std::min<uint64_t>(limit, result.size() * 2)));
    }
    const DWORD want = static_cast<DWORD>(std::min<size_t>(result.size() - done, kMostPerCall));
    DWORD got = 0;
    if (!::ReadFile(file, &result[done], want, &got, nullptr)) return lastWin32Error();
    if (got == 0) break;
    done += got;
  }
  result.resize(done);
  *data = std::move(result);
  return Status::ok();
}

Status copyContents(HANDLE source, HANDLE target) {
  std::vector<char> buffer(kCopyChunkBytes);
  while (true) {
    DWORD got = 0;
    if (!::ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return lastWin32Error();
    }
    if (got == 0) return Status::ok();
    // Writes what was read, not the buffer size: 100000 bytes go as 65536 and 34464.
    const Status status = writeAll(target, buffer.data(), got);
    if (!status) return status;
  }
}

Status openWritableFile(const std::wstring& path, OpenMode mode, SECURITY_ATTRIBUTES* security,
                        AtLink links, std::unique_ptr<WritableFile>* file, PathInfo* opened) {
  ScopedHandle handle;
  BY_HANDLE_FILE_INFORMATION info;
  Status status =
      openRegularFile(path, accessFor(mode), dispositionFor(mode), links, security, &handle, &info);
  if (!status) return status;
  if (mode == OpenMode::kTruncate) {
    status = truncateToZero(handle.get());
    if (!status) return status;
    // The info was taken before the emptying, and the new file object starts from this size.
    info.nFileSizeHigh = 0;
    info.nFileSizeLow = 0;
  }
  *opened = pathInfoOf(handle.get(), info);
  *file = std::make_unique<Win32WritableFile>(std::move(handle), opened->size, opened->mode);
  return Status::ok();
}

// Fewer bytes than asked, with success, means the file ended: 10 bytes at offset 95 of 100 give 5.
Status Win32RandomAccessFile::read(uint64_t offset, size_t length, std::string* data) {
  std::string result(length, '\0');
  size_t done = 0;
  while (done < length) {
    OVERLAPPED at{};
    const uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const DWORD want = static_cast<DWORD>(std::min<size_t>(length - done, kMostPerCall));
    DWORD got = 0;
    if (!::ReadFile(file_.get(), &result[done], want, &got, &at)) {
      // With an OVERLAPPED offset at or past the end, ReadFile fails with this error instead of
      // succeeding with 0 bytes.
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return lastWin32Error();
    }
    if (got == 0) break;  // end of file
    done += got;
  }
  result.resize(done);
  *data = std::move(result);
  return Status::ok();
}

Status Win32WritableFile::append(const std::string& data) {
  if (!file_.valid()) return win32Error(ERROR_INVALID_HANDLE);
  const Status status = writeAll(file_.get(), data.data(), data.size());
  if (status) size_ += data.size();
  return status;
}

Status Win32WritableFile::sync() {
  if (!file_.valid()) return win32Error(ERROR_INVALID_HANDLE);
  return ::FlushFileBuffers(file_.get()) ? Status::ok() : lastWin32Error();
}

// A file deleted while others hold it keeps its name until its last handle is closed:
// what tells it is gone is the pending deletion.
PathInfo Win32WritableFile::info() const {
  if (!file_.valid()) return PathInfo();
  PathInfo result = pathInfoOf(file_.get());
  FILE_STANDARD_INFO standard;
  if (result.type != PathType::kMissing &&
      ::GetFileInformationByHandleEx(file_.get(), FileStandardInfo, &standard, sizeof(standard)) &&
      standard.DeletePending) {
    result.links = 0;
  }
  return result;
}

Status Win32WritableFile::close() {
  if (!file_.valid()) return Status::ok();
  // The handle is released even when closing fails, so a second close does nothing and succeeds.
  return ::CloseHandle(file_.release()) ? Status::ok() : lastWin32Error();
}

}  // namespace platform::win32
