#include "util/file_utils.h"

#include "brumeutils/file_delete.h"
#include "brumeutils/utf.h"
#include "log/logger.h"
#include "platform/env.h"
#include "platform/path.h"
#include "util/native_conversions.h"

namespace {

using platform::ErrorKind;
using platform::PathType;
using platform::Status;

constexpr char16_t kTag[] = u"Utilities";
constexpr char16_t kDoesNotExist[] = u"File '%s' does not exist";
constexpr char16_t kCreateDirectoryFailed[] =
    u"Unable to create directoryPath ...Error Code is:(%d). At desired location:%s";
constexpr char16_t kNotReadOnly[] = u"File '%s' is not read-only. Its attribute is: '%d'";
constexpr char16_t kDeleteFailed[] = u"Failed to delete file: '%s' LastError:%d";
constexpr char kConvertFailed[] = "Failed to convert filePath to unicode\n";
constexpr char16_t kSourceMissing[] = u"Source file does not exist in utilCopySrcFileToDstFile";
constexpr char16_t kCopyFailed[] = u"Failed to copy file at the destination:'%s'. LastError: %d";

String pathOf(const NativeString& path) { return brume::utf16ToUtf8(path); }

Status failure(ErrorKind kind) { return Status::error(kind, platform::errorCodeFor(kind)); }

// A folder, or a link to one.
bool isFolder(const String& path) {
  platform::Env& env = platform::env();
  const PathType type = env.pathInfo(path).type;
  if (type != PathType::kSymlink) return type == PathType::kDirectory;
  String resolved;
  return env.realPath(path, &resolved) && env.pathInfo(resolved).type == PathType::kDirectory;
}

// Whether |path| (a link followed) is a regular file: a folder is kIsADirectory, anything
// else (a FIFO, a device) kInvalidArgument.
Status requireRegularFile(const String& path) {
  platform::Env& env = platform::env();
  String resolved = path;
  if (env.pathInfo(path).type == PathType::kSymlink && !env.realPath(path, &resolved)) {
    return failure(ErrorKind::kNotFound);
  }
  switch (env.pathInfo(resolved).type) {
    case PathType::kFile:
      return Status::ok();
    case PathType::kDirectory:
      return failure(ErrorKind::kIsADirectory);
    default:
      return failure(ErrorKind::kInvalidArgument);
  }
}

// Makes every missing folder along |folder|: each prefix ending before a separator past
// the root, then the whole path. Something other than a folder in the way fails with
// kNotADirectory.
Status makeFolderPath(const String& folder, platform::Access access) {
  platform::Env& env = platform::env();
  if (folder.empty()) return failure(ErrorKind::kInvalidArgument);
  for (size_t at = platform::findPathSeparator(folder, platform::pathRootLength(folder));;
       at = platform::findPathSeparator(folder, at + 1)) {
    const String prefix = folder.substr(0, at);
    if (env.pathInfo(prefix).type == PathType::kMissing) {
      const Status status = env.createDirectory(prefix, access);
      // Made meanwhile by someone else: fine when it is a folder (checked below).
      if (!status && status.kind() != ErrorKind::kAlreadyExists) return status;
    }
    if (!isFolder(prefix)) return failure(ErrorKind::kNotADirectory);
    if (at == String::npos) return Status::ok();
  }
}

}  // namespace

bool utilFileExists(const NativeString& path) {
  if (platform::env().exists(pathOf(path))) return true;
  processLogger().trace(kTag, kDoesNotExist, path.c_str());
  return false;
}

bool utilCreateDirectoryPath(const NativeString& folderPath, platform::Access access) {
  const Status status = makeFolderPath(pathOf(folderPath), access);
  if (status) return true;
  processLogger().warn(kTag, kCreateDirectoryFailed, status.code(), folderPath.c_str());
  return false;
}

bool utilDeleteFileWithError(const NativeString& path, bool retryReadOnly, int* lastError) {
  platform::Env& env = platform::env();
  const String file = pathOf(path);
  // 1. Nothing there.
  if (!utilFileExists(path)) return true;
  // 2. Delete the file.
  Status status = env.removeFile(file);
  if (status) return true;
  // 3. Access denied on a read-only file: make it writable and try again.
  if (retryReadOnly && status.kind() == ErrorKind::kAccessDenied) {
    const platform::PathInfo info = env.pathInfo(file);
    if (info.readOnly) {
      status = env.setReadOnly(file, false);
      if (status) status = env.removeFile(file);
    } else {
      processLogger().info(kTag, kNotReadOnly, path.c_str(),
                           static_cast<int>(brume::fileAttributesOf(info)));
    }
  }
  // 4. Still there: the failure is logged and its code handed back.
  if (status) return true;
  processLogger().error(kTag, kDeleteFailed, path.c_str(), status.code());
  if (lastError != nullptr) *lastError = status.code();
  return false;
}

bool utilDeleteFile(const NativeString& path, bool retryReadOnly) {
  return utilDeleteFileWithError(path, retryReadOnly, nullptr);
}

bool utilDeleteFileAtPath(const String& path) {
  NativeString native;
  if (!utilConvertPathToNative(path, native)) {
    processLogger().error("Utilities", kConvertFailed);
    return false;
  }
  return utilDeleteFile(native, false);
}

bool utilFlushFileToDisk(const NativeString& path) {
  if (path.empty()) return false;
  return platform::env().syncFile(pathOf(path)).isOk();
}

bool utilCopySrcFileToDstFile(const NativeString& source, const NativeString& destination) {
  platform::Env& env = platform::env();
  // 1. The source must be there.
  if (!utilFileExists(source)) {
    processLogger().error(kTag, kSourceMissing);
    return false;
  }
  // 2. Only a regular file is copied, and a copy onto the source itself would delete the
  //    source first: both are refused before the destination is touched.
  const String from = pathOf(source);
  const String target = pathOf(destination);
  Status refusal = requireRegularFile(from);
  if (refusal && utilNamesOneItem(from, target)) refusal = failure(ErrorKind::kInvalidArgument);
  if (!refusal) {
    processLogger().error(kTag, kCopyFailed, destination.c_str(), refusal.code());
    return false;
  }
  // 3. Clear the way (the deletion logs its own failure), then copy.
  if (!utilDeleteFile(destination, true)) return false;
  const Status status = env.copyFile(from, target);
  if (!status) {
    processLogger().error(kTag, kCopyFailed, destination.c_str(), status.code());
    return false;
  }
  // 4. Flush, and plain attributes (a read-only source gives a writable copy).
  utilFlushFileToDisk(destination);
  env.setReadOnly(target, false);
  return true;
}

bool utilNamesOneItem(const String& a, const String& b) {
  platform::Env& env = platform::env();
  String realA;
  String realB;
  if (!env.realPath(a, &realA) || !env.realPath(b, &realB)) return false;
  if (realA == realB) return true;
  const platform::PathInfo infoA = env.pathInfo(realA);
  const platform::PathInfo infoB = env.pathInfo(realB);
  return infoA.type != PathType::kMissing && infoA.inode != 0 && infoA.device == infoB.device &&
         infoA.inode == infoB.inode;
}
