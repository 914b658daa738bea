#include "vault/ksm_vault_files.h"

#include "log/logger.h"
#include "platform/env.h"
#include "platform/path.h"
#include "util/backup_files.h"

using platform::PathType;

namespace {

constexpr char kTag[] = "KSM";
constexpr char kForeignLink[] =
    "%s is a link to %s, which is not the roaming ksm.db: the link is not followed";

// True when |file| names the vault file in a vault folder (links already resolved).
bool namedAsVaultFile(const String& file) {
  const String folder = folderOf(file);
  const String maker = folderOf(folder);
  return platform::fileName(file) == kVaultFileName &&
         platform::fileName(folder) == kVaultFolderName &&
         platform::fileName(maker) == kMakerFolderName;
}

}  // namespace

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

bool vaultFileAt(const String& path, String* file) {
  if (!isSymlink(path)) {
    *file = path;
    return true;
  }
  platform::Env& env = platform::env();
  const String target = realVaultFile(path);
  const platform::PathInfo info = env.pathInfo(target);
  const bool ours = target != path && namedAsVaultFile(target) &&
                    (info.type == PathType::kMissing ||
                     (info.type == PathType::kFile && env.ownedByCurrentUser(info)));
  if (!ours) {
    processLogger().error(kTag, kForeignLink, path.c_str(), target.c_str());
    return false;
  }
  *file = target;
  return true;
}
