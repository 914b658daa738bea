#include "vault/ksm_vault_files.h"

#include "platform/env.h"
#include "util/backup_files.h"

using platform::PathType;

String vaultFolderIn(const String& appDataFolder) { return appDataFolder + kVaultSubfolder; }

String vaultPathIn(const String& appDataFolder) {
  return vaultFolderIn(appDataFolder) + kVaultFileName;
}

String folderOf(const String& path) {
  const size_t slash = path.rfind('/');
  if (slash == String::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

String backupPathOf(const String& path) { return path + kBackupSuffix; }

bool somethingAt(const String& path) {
  return platform::env().pathInfo(path).type != PathType::kMissing;
}

bool isSymlink(const String& path) {
  return platform::env().pathInfo(path).type == PathType::kSymlink;
}

String realVaultFile(const String& path) {
  platform::Env& env = platform::env();
  if (!isSymlink(path)) return path;
  String resolved;
  if (env.realPath(path, &resolved)) return resolved;
  // A link to a file not made yet: the session creates it at the link's target.
  String target;
  if (!env.readLink(path, &target) || target.empty()) return path;
  if (target[0] == '/') return target;
  const String folder = folderOf(path);
  return folder == "/" ? "/" + target : folder + "/" + target;
}
