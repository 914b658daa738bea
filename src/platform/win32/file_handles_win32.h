#pragma once
// The open files of the Win32 backend: a file open for writing, one open for reading at
// chosen offsets, and the reads, writes and copies on file handles. Private to
// src/platform/win32/.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/win32/file_open_win32.h"
#include "platform/win32/handle_win32.h"

namespace platform::win32 {

// Writes all of |data|.
Status writeAll(HANDLE file, const char* data, size_t size);
// Reads from the file position until the end, or until |limit| bytes; |expected| is the
// size the file is thought to have, so that one buffer usually does. *data is left alone
// on failure.
Status readUpTo(HANDLE file, uint64_t limit, uint64_t expected, std::string* data);
// Copies from the position of |source| until its end to the position of |target|.
Status copyContents(HANDLE source, HANDLE target);

// Opens |path| for writing in |mode| as a regular file (see openRegularFile); a file it
// creates gets |security|. kAppend and kAppendExisting write at the end of the file
// whatever others wrote before (FILE_APPEND_DATA), kTruncate empties the file only once it
// is known to be a regular file. On success *opened is what the opened file is.
Status openWritableFile(const std::wstring& path, OpenMode mode, SECURITY_ATTRIBUTES* security,
                        AtLink links, std::unique_ptr<WritableFile>* file, PathInfo* opened);

// A file open for reading at chosen offsets.
class Win32RandomAccessFile final : public RandomAccessFile {
 public:
  explicit Win32RandomAccessFile(ScopedHandle file) : file_(std::move(file)) {}
  Status read(uint64_t offset, size_t length, std::string* data) override;

 private:
  ScopedHandle file_;
};

// An unbuffered file open for writing; every append reaches the system at once.
class Win32WritableFile final : public WritableFile {
 public:
  // |size| and |permissions| are the file's when opened.
  Win32WritableFile(ScopedHandle file, uint64_t size, uint32_t permissions)
      : file_(std::move(file)), size_(size), permissions_(permissions) {}
  ~Win32WritableFile() override { close(); }

  Status append(const std::string& data) override;
  Status sync() override;
  Status close() override;
  uint64_t size() const override { return size_; }
  uint32_t permissions() const override { return permissions_; }
  PathInfo info() const override;

 private:
  ScopedHandle file_;
  uint64_t size_;
  uint32_t permissions_;
};

}  // namespace platform::win32
