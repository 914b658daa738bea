// PosixFileEnv: symbolic links and real paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/file_env_posix.h"

namespace platform::posix {

Status PosixFileEnv::createSymlink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0 ? Status::ok() : lastError();
}

Status PosixFileEnv::realPath(const std::string& path, std::string* resolved) {
  char* result = ::realpath(path.c_str(), nullptr);
  if (result == nullptr) return lastError();
  *resolved = result;
  std::free(result);
  return Status::ok();
}

Status PosixFileEnv::readLink(const std::string& path, std::string* target) {
  std::string buffer(256, '\0');
  while (true) {
    ssize_t length = ::readlink(path.c_str(), &buffer[0], buffer.size());
    if (length < 0) return lastError();
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      *target = std::move(buffer);
      return Status::ok();
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform::posix
