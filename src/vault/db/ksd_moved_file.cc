#include "vault/db/ksd_moved_file.h"
#include "vault/db/ksd_session.h"

#include "log/logger.h"
#include "platform/env.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kFollowing[] =
    "%s is no longer the file this connection is on; writing to the file there now";
constexpr char kNotFollowed[] =
    "%s is no longer the file this connection is on, and no vault file is there";

}  // namespace

bool ksd_sessionFileMoved(const KsdSession& session) {
  // During the open itself the path is not yet set: the file is the one just opened.
  if (session.path.empty() || (session.openedDevice == 0 && session.openedInode == 0)) {
    return false;
  }
  const platform::PathInfo info = platform::env().pathInfo(session.path);
  return info.type != platform::PathType::kFile || info.device != session.openedDevice ||
         info.inode != session.openedInode;
}

KsdStatus ksd_reopenFileNowAtPath(KsdSession& session) {
  const String path = session.path;
  String file = path;
  const bool found = session.locate != nullptr
                         ? session.locate(path, &file)
                         : platform::env().pathInfo(path).type == platform::PathType::kFile;
  const KsdStatus closed = ksd_closeSession(session);
  if (closed != kKsdSuccess) return closed;
  if (!found) {
    processLogger().error(kTag, kNotFollowed, path.c_str());
    return kKsdErrDbNotPresent;
  }
  processLogger().info(kTag, kFollowing, path.c_str());
  return ksd_initDbWithPath(session, file, false);
}
