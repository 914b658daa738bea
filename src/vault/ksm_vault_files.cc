#include "vault/ksm_vault_files.h"

#include "platform/env.h"
#include "platform/path.h"
#include "util/backup_files.h"

using platform::PathType;

String vaultFolderIn(const String& appDataFolder) {
  return platform::joinPath(platform::joinPath(appDataFolder, kMakerFolderName), kVaultFolderName);
}

String vaultPathIn(const String& appDataFolder) {
  return platform::joinPath(vaultFolderIn(appDataFolder), kVaultFileName);
}

String folderOf(const String& path) { return platform::parentFolder(path); }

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
  if (platform::isAbsolutePath(target)) return target;
  return platform::joinPath(folderOf(path), target);
}
