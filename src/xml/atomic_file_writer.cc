#include "xml/atomic_file_writer.h"

#include <atomic>
#include <memory>

#include "xml/temporary_files.h"

namespace brume {
namespace xml_detail {
namespace {

constexpr int kTempNameAttempts = 16;
// A file that replaces none gets what a new file gets.
constexpr uint32_t kNewFilePermissions = 0644;

std::atomic<unsigned> tempCounter{0};

// The file the write lands in, and what it is now: the target of a symbolic link, else
// |path| itself. One lstat, and a second only for a link.
platform::Status resolveTarget(const String& path, String* target, platform::PathInfo* info) {
  platform::Env& env = platform::env();
  *info = env.pathInfo(path);
  *target = path;
  if (info->type != platform::PathType::kSymlink) return platform::Status::ok();
  const platform::Status status = env.realPath(path, target);
  if (status) *info = env.pathInfo(*target);
  return status;
}

platform::Status refusal(const platform::PathInfo& info) {
  if (info.type == platform::PathType::kDirectory) {
    return platform::Status::error(platform::ErrorKind::kIsADirectory, 0);
  }
  if (info.type == platform::PathType::kFile && info.readOnly) {
    return platform::Status::error(platform::ErrorKind::kAccessDenied,
                                   platform::errorCodeAccessDenied());
  }
  return platform::Status::ok();
}

// Opens a new temporary file beside |target|; a name already taken is skipped.
platform::Status openTemporary(const String& target, uint32_t permissions, String* tempPath,
                               std::unique_ptr<platform::WritableFile>* file) {
  platform::Env& env = platform::env();
  platform::Status status;
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    *tempPath = temporaryPath(target, env.processId(), tempCounter.fetch_add(1));
    status = env.openWritable(*tempPath, platform::OpenMode::kCreateNew, file, permissions);
    if (status.kind() != platform::ErrorKind::kAlreadyExists) return status;
  }
  return status;
}

platform::Status writeAndClose(platform::WritableFile* file, const String& bytes) {
  platform::Status status = file->append(bytes);
  if (status) status = file->sync();
  if (status) status = file->close();
  return status;
}

String folderOf(const String& path) {
  const size_t slash = path.rfind('/');
  if (slash == String::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

platform::Status writeFileAtomically(const String& path, const String& bytes) {
  platform::Env& env = platform::env();
  // 1. Decide which file is replaced, and refuse what the platform's save refuses.
  String target;
  platform::PathInfo info;
  platform::Status status = resolveTarget(path, &target, &info);
  if (status) status = refusal(info);
  if (!status) return status;
  // 2. What writers that died left beside it goes first.
  removeStaleTemporaries(target);
  // 3. The whole content goes to a temporary file made with the permissions of the file
  //    it replaces, as a write in place would keep them: a document its owner made
  //    private is never readable by others, not even in its copy.
  const uint32_t permissions =
      info.type == platform::PathType::kFile ? info.mode : kNewFilePermissions;
  String tempPath;
  std::unique_ptr<platform::WritableFile> file;
  status = openTemporary(target, permissions, &tempPath, &file);
  if (!status) return status;
  const uint32_t made = file->permissions();
  status = writeAndClose(file.get(), bytes);
  file.reset();
  // 4. Bits the creation mask took away are given back (only then is a call needed).
  if (status && info.type == platform::PathType::kFile && made != info.mode) {
    status = env.setPermissions(tempPath, info.mode);
  }
  // 5. Put it in place; on any failure the temporary file goes and the target stays.
  if (status) status = env.rename(tempPath, target);
  if (!status) {
    env.removeFile(tempPath);
    return status;
  }
  // 6. The rename itself reaches the disk only with the folder.
  return env.syncDirectory(folderOf(target));
}

}  // namespace xml_detail
}  // namespace brume
