#include "vault/db/ksd_file_safety.h"

#include "platform/env.h"
#include "util/file_utils.h"
#include "vault/db/ksd_idle_connections.h"

namespace {

constexpr char kJournalSuffix[] = "-journal";

}  // namespace

KsdFileAccess ksd_fileAccess(const String& path) {
  bool allowed = false;
  if (!platform::env().mayReadAndWrite(path, &allowed)) return KsdFileAccess::kUnknown;
  return allowed ? KsdFileAccess::kReadWrite : KsdFileAccess::kKeepsUserOut;
}

bool ksd_fileKeepsUserOut(const String& path) {
  return ksd_fileAccess(path) == KsdFileAccess::kKeepsUserOut;
}

platform::PathInfo ksd_rememberOpenedFile(KsdSession& session, const String& path) {
  const platform::PathInfo info = platform::env().pathInfo(path);
  session.openedDevice = info.device;
  session.openedInode = info.inode;
  return info;
}

bool ksd_pathNamesSessionFile(const KsdSession& session, const String& path) {
  const platform::PathInfo info = platform::env().pathInfo(path);
  if (info.type == platform::PathType::kMissing) return false;
  const bool known = session.openedDevice != 0 || session.openedInode != 0;
  return !known || (info.device == session.openedDevice && info.inode == session.openedInode);
}

bool ksd_deleteSessionFile(const KsdSession& session, const String& path) {
  const platform::PathInfo info = platform::env().pathInfo(path);
  if (info.type == platform::PathType::kMissing) return true;
  if (!ksd_pathNamesSessionFile(session, path)) return false;
  ksd_closeIdleConnections(path);
  if (!utilDeleteFileAtPath(path)) return false;
  // A journal left beside a deleted file would be played back into the new one.
  utilDeleteFileAtPath(path + kJournalSuffix);
  return true;
}
