#include "platform/posix/user_name_posix.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/posix/error_posix.h"

namespace platform::posix {
namespace {

constexpr char kUserDatabase[] = "/etc/passwd";

// What the kept name was read under.
struct Source {
  uid_t user = 0;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
};

bool sameSource(const Source& a, const Source& b) {
  return a.user == b.user && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

// Without the file (a user database of another kind alone) nothing is kept.
bool currentSource(Source* source) {
  struct stat st;
  if (::stat(kUserDatabase, &st) != 0) return false;
  source->user = ::geteuid();
  source->device = st.st_dev;
  source->inode = st.st_ino;
  source->size = st.st_size;
  source->modified = st.st_mtim;
  return true;
}

Status lookUp(uid_t user, std::string* name) {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(4096);
  while (true) {
    int result = ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
    if (result == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (result != 0) return posixError(result);
    if (found == nullptr || found->pw_name == nullptr) return posixError(ENOENT);
    *name = found->pw_name;
    return Status::ok();
  }
}

std::mutex g_mu;
bool g_kept = false;  // GUARDED_BY(g_mu)
Source g_source;      // GUARDED_BY(g_mu)
std::string g_name;   // GUARDED_BY(g_mu)

}  // namespace

Status effectiveUserName(std::string* name) {
  Source source;
  const bool known = currentSource(&source);
  if (known) {
    std::lock_guard<std::mutex> hold(g_mu);
    if (g_kept && sameSource(g_source, source)) {
      *name = g_name;
      return Status::ok();
    }
  }
  const Status status = lookUp(known ? source.user : ::geteuid(), name);
  std::lock_guard<std::mutex> hold(g_mu);
  // Only a name found is kept; a failed lookup is asked again next time.
  g_kept = known && status;
  if (g_kept) {
    g_source = source;
    g_name = *name;
  }
  return status;
}

}  // namespace platform::posix
