#include "xml/atomic_file_writer.h"

#include <atomic>
#include <memory>

namespace brume {
namespace xml_detail {
namespace {

constexpr char kTempInfix[] = ".tmp-";
constexpr int kTempNameAttempts = 16;

std::atomic<unsigned> tempCounter{0};

// Opens a new temporary file beside |target|; a name already taken is skipped.
platform::Status openTemporary(const String& target, String* tempPath,
                               std::unique_ptr<platform::WritableFile>* file) {
  platform::Env& env = platform::env();
  platform::Status status;
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    *tempPath = target + kTempInfix + std::to_string(env.processId()) + "-" +
                std::to_string(tempCounter.fetch_add(1));
    status = env.openWritable(*tempPath, platform::OpenMode::kCreateNew, file);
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

// The file the write lands in: the target of a symbolic link, else |path| itself.
platform::Status resolveTarget(const String& path, String* target) {
  platform::Env& env = platform::env();
  const platform::PathInfo info = env.pathInfo(path);
  if (info.type == platform::PathType::kSymlink) return env.realPath(path, target);
  *target = path;
  return platform::Status::ok();
}

}  // namespace

platform::Status writeFileAtomically(const String& path, const String& bytes) {
  platform::Env& env = platform::env();
  // 1. Decide which file is replaced, and refuse what the platform's save refuses.
  String target;
  platform::Status status = resolveTarget(path, &target);
  if (!status) return status;
  const platform::PathInfo info = env.pathInfo(target);
  if (info.type == platform::PathType::kDirectory) {
    return platform::Status::error(platform::ErrorKind::kIsADirectory, 0);
  }
  if (info.type == platform::PathType::kFile && info.readOnly) {
    return platform::Status::error(platform::ErrorKind::kAccessDenied,
                                   platform::errorCodeAccessDenied());
  }
  // 2. Write the whole content to a temporary file beside it.
  String tempPath;
  std::unique_ptr<platform::WritableFile> file;
  status = openTemporary(target, &tempPath, &file);
  if (!status) return status;
  status = writeAndClose(file.get(), bytes);
  file.reset();
  // 3. The replacement keeps the permissions of the file it replaces, as a write in place
  //    would: a document its owner made private stays private.
  if (status && info.type == platform::PathType::kFile) {
    status = env.setPermissions(tempPath, info.mode);
  }
  // 4. Put it in place; on any failure the temporary file goes and the target stays.
  if (status) status = env.rename(tempPath, target);
  if (!status) env.removeFile(tempPath);
  return status;
}

}  // namespace xml_detail
}  // namespace brume
