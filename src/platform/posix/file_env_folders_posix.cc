// PosixFileEnv: the folders: making, listing, removing and syncing them, renames, and folders held
// open.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/access_rights_posix.h"
#include "platform/posix/directory_handle_posix.h"
#include "platform/posix/error_posix.h"
#include "platform/posix/file_env_posix.h"

namespace platform::posix {

Status PosixFileEnv::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? Status::ok() : lastError();
}

Status PosixFileEnv::removeFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? Status::ok() : lastError();
}

Status PosixFileEnv::removeDirectory(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? Status::ok() : lastError();
}

Status PosixFileEnv::createDirectory(const std::string& path, Access access) {
  return ::mkdir(path.c_str(), folderModeFor(access)) == 0 ? Status::ok() : lastError();
}

Status PosixFileEnv::listDirectory(const std::string& path, std::vector<std::string>* names) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return lastError();
  std::vector<std::string> result;
  errno = 0;
  while (struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") result.push_back(name);
  }
  const int readError = errno;
  ::closedir(dir);
  if (readError != 0) return posix::posixError(readError);
  *names = std::move(result);
  return Status::ok();
}

Status PosixFileEnv::syncDirectory(const std::string& path) {
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return lastError();
  return ::fsync(fd.get()) == 0 ? Status::ok() : lastError();
}

Status PosixFileEnv::openDirectory(const std::string& path, std::unique_ptr<DirectoryHandle>* dir) {
  return posix::openDirectoryAt(path, dir);
}

}  // namespace platform::posix
