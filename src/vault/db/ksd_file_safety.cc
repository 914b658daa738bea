#include "vault/db/ksd_file_safety.h"

#include "platform/env.h"
#include "util/file_utils.h"
#include "vault/db/ksd_idle_connections.h"

namespace {

constexpr char kJournalSuffix[] = "-journal";

}  // namespace

bool ksd_fileKeepsUserOut(const String& path) {
  platform::Env& env = platform::env();
  const platform::PathInfo info = env.pathInfo(path);
  if (info.type == platform::PathType::kMissing) return false;
  return info.readOnly || !env.ownedByCurrentUser(info);
}

bool ksd_deletionMends(KsdStatus status, const String& path) {
  return status == kKsdErrCorrupt || (status == kKsdErrAuth && ksd_fileKeepsUserOut(path));
}

platform::PathInfo ksd_rememberOpenedFile(KsdSession& session, const String& path) {
  const platform::PathInfo info = platform::env().pathInfo(path);
  session.openedDevice = info.device;
  session.openedInode = info.inode;
  return info;
}

bool ksd_deleteSessionFile(const KsdSession& session, const String& path) {
  const platform::PathInfo info = platform::env().pathInfo(path);
  if (info.type == platform::PathType::kMissing) return true;
  const bool known = session.openedDevice != 0 || session.openedInode != 0;
  if (known && (info.device != session.openedDevice || info.inode != session.openedInode)) {
    return false;
  }
  ksd_closeIdleConnections(path);
  if (!utilDeleteFileAtPath(path)) return false;
  // A journal left beside a deleted file would be played back into the new one.
  utilDeleteFileAtPath(path + kJournalSuffix);
  return true;
}
