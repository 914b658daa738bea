#pragma once
// File and folder operations of the utilities group. They report to the process logger
// with the tag "Utilities"; paths are in the platform's form (platform/path.h). Each
// returns true on success.
#include <cstdint>

#include "brumeutils/strings.h"
#include "platform/env.h"

// True when something (a file, a folder or a symbolic link) is at |path|.
bool utilFileExists(const NativeString& path);
// Makes |folderPath| and every missing folder above it, each made with the rights of
// |access|. True when the folder exists afterwards; a file in the way is a failure.
bool utilCreateDirectoryPath(const NativeString& folderPath,
                             platform::Access access = platform::Access::kUsual);
// Deletes the file at |path|; true when no file remains there. With |retryReadOnly| a
// deletion refused with access denied on a read-only file is retried once after the
// read-only attribute is cleared.
bool utilDeleteFile(const NativeString& path, bool retryReadOnly);
// As utilDeleteFile, and on failure *lastError (when given) receives the system's error
// number of the last attempt.
bool utilDeleteFileWithError(const NativeString& path, bool retryReadOnly, int* lastError);
// utilDeleteFile of a UTF-8 path, without the read-only retry.
bool utilDeleteFileAtPath(const String& path);
// Flushes the file's data to the device. A path that cannot be opened is left alone (a
// missing file is not created). Its result is not used.
bool utilFlushFileToDisk(const NativeString& path);
// Makes |destination| a fresh copy of |source| with plain attributes, replacing what was
// there (a read-only destination too). Two names of one file (the same path, or a path
// through a link) are refused before anything is deleted.
bool utilCopySrcFileToDstFile(const NativeString& source, const NativeString& destination);
// True when |a| and |b| name one file or folder, links followed (device and inode): a
// copy of one onto the other, or a delete of one, destroys the other.
bool utilNamesOneItem(const String& a, const String& b);
