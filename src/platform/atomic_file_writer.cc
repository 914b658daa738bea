#include "platform/atomic_file_writer.h"

#include <atomic>
#include <memory>

#include "platform/path.h"
#include "platform/temporary_files.h"

namespace platform {
namespace {

constexpr int kTempNameAttempts = 16;
constexpr char kWorkingFolder[] = ".";

std::atomic<unsigned> tempCounter{0};

// The file the write lands in, and what it is now: the target of a symbolic link, else
// |path| itself. One lstat, and a second only for a link.
Status resolveTarget(const std::string& path, std::string* target, PathInfo* info) {
  Env& env = platform::env();
  *info = env.pathInfo(path);
  *target = path;
  if (info->type != PathType::kSymlink) return Status::ok();
  const Status status = env.realPath(path, target);
  if (status) *info = env.pathInfo(*target);
  return status;
}

Status refusal(const PathInfo& info) {
  if (info.type == PathType::kDirectory) {
    return Status::error(ErrorKind::kIsADirectory, 0);
  }
  if (info.type == PathType::kFile && info.readOnly) {
    return Status::error(ErrorKind::kAccessDenied, errorCodeAccessDenied());
  }
  return Status::ok();
}

// Opens a new temporary file beside |target| (which a look found as |info|) to replace
// it, with the rights of |target| or the owner's alone; a name already taken is skipped.
Status openTemporary(const std::string& target, const PathInfo& info, Access access,
                     std::string* tempPath, std::unique_ptr<WritableFile>* file,
                     bool* rightsComplete) {
  Env& env = platform::env();
  Status status;
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    *tempPath = temporaryPath(target, env.processId(), tempCounter.fetch_add(1));
    status = access == Access::kOwnerOnly
                 ? env.openWritable(*tempPath, OpenMode::kCreateNew, file, Access::kOwnerOnly)
                 : env.openReplacement(*tempPath, target, info, file, rightsComplete);
    if (status.kind() != ErrorKind::kAlreadyExists) return status;
  }
  return status;
}

Status writeAndClose(WritableFile* file, const std::string& bytes) {
  Status status = file->append(bytes);
  if (status) status = file->sync();
  if (status) status = file->close();
  return status;
}

// The folder |path| lies in; the working folder for a bare name.
std::string folderOf(const std::string& path) {
  const std::string folder = parentFolder(path);
  return folder.empty() ? kWorkingFolder : folder;
}

}  // namespace

Status writeFileAtomically(const std::string& path, const std::string& bytes, Access access) {
  Env& env = platform::env();
  // 1. Decide which file is replaced, and refuse what the platform's save refuses.
  std::string target;
  PathInfo info;
  Status status = resolveTarget(path, &target, &info);
  if (status) status = refusal(info);
  if (!status) return status;
  // 2. What writers that died left beside it goes first.
  removeStaleTemporaries(target);
  // 3. The whole content goes to a temporary file made with the rights of the file it
  //    replaces, as a write in place would keep them (a document its owner made private
  //    is never readable by others, not even in its copy), or with the owner's alone.
  std::string tempPath;
  std::unique_ptr<WritableFile> file;
  bool rightsComplete = true;
  status = openTemporary(target, info, access, &tempPath, &file, &rightsComplete);
  if (!status) return status;
  status = writeAndClose(file.get(), bytes);
  file.reset();
  // 4. Rights its making could not give (the creation mask took them) are given now; only
  //    then is a call needed.
  if (status && !rightsComplete) status = env.giveRightsOf(target, info, tempPath);
  // 5. Put it in place; on any failure the temporary file goes and the target stays.
  if (status) status = env.rename(tempPath, target);
  if (!status) {
    env.removeFile(tempPath);
    return status;
  }
  // 6. The rename itself reaches the disk only with the folder.
  return env.syncDirectory(folderOf(target));
}

}  // namespace platform
