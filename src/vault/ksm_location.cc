// The vault file's location: the per-user identity switch, the path a session opens, and
// the same answer for a reader that must not change anything.
#include "vault/ksm_location.h"

#include "brumeutils/utf.h"
#include "log/logger.h"
#include "platform/env.h"
#include "util/backup_files.h"
#include "util/file_utils.h"
#include "util/native_conversions.h"
#include "util/registry_reader.h"
#include "vault/ksm_location_lock.h"
#include "vault/ksm_owner_only_folders.h"
#include "vault/ksm_vault_files.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kUtilitiesTag[] = u"Utilities";
constexpr char kSwitchKey[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity";
constexpr char kSwitchValue[] = "Enabled";
constexpr char kSwitchOn[] = "1";

constexpr char16_t kFolderUnavailable[] =
    u"Unable to retreive Local App Data Path from Win library, error occured  : %d";
constexpr char kNoUserFolder[] = "failed to get user specific Folder path ...";
constexpr char kPathNotConverted[] = "Failed to convert KSMPath from String to NativeString";
constexpr char kNotMigrated[] = "Failed in updating location of KSMDb to roaming";
constexpr char kNewPathNotConverted[] = "Unable to convert new path from NativeString to String";
constexpr char kRestoringBackup[] = "ksm.db is missing beside its backup %s, restoring it";
constexpr char kBackupOutOfReach[] =
    "ksm.db is missing beside its backup %s and the location lock is held elsewhere: no vault "
    "is opened";

// The local application-data folder; logs and gives false when it is unknown.
bool localAppData(String* folder) {
  *folder = platform::env().localAppDataFolder();
  if (!folder->empty()) return true;
  processLogger().error(kUtilitiesTag, kFolderUnavailable, platform::errorCodeNotFound());
  processLogger().error(kTag, kNoUserFolder);
  return false;
}

// An interrupted move can leave the file only under its backup name; without this the
// session would make an empty vault at the local path. True when the local path is fine
// afterwards (also when there was nothing to restore).
bool restoreLeftBackup(const String& localPath) {
  const String backup = backupPathOf(localPath);
  if (somethingAt(localPath) || !somethingAt(backup)) return true;
  processLogger().warn(kTag, kRestoringBackup, backup.c_str());
  return utilRestoreBackupFile(backup, localPath);
}

// The local file moved to roaming, when |settled| (the lock held
// and no backup left out). Returns the path to use; the local path whenever the move did
// not happen.
String migratedLocation(const String& localPath, bool settled) {
  NativeString nativeLocal;
  if (!utilConvertStringToNative(localPath, nativeLocal)) {
    processLogger().error(kTag, kPathNotConverted);
    return localPath;
  }
  NativeString newPath = nativeLocal;
  // Without the lock another process may be half way through a move, and a backup that
  // could not be put back must not be hidden behind a link: leave both alone.
  const KsmMigration result =
      settled ? ksm_migrateToRoaming(nativeLocal, newPath) : KsmMigration::kNotReady;
  if (result != KsmMigration::kDone) processLogger().error(kTag, kNotMigrated);
  String location;
  if (!utilConvertNativeToString(newPath, location)) {
    processLogger().error(kTag, kNewPathNotConverted);
    return localPath;
  }
  return location;
}

}  // namespace

bool ksm_readUserIdentitySwitch() {
  String text;
  readRegistryString(kSwitchKey, kSwitchValue, text);
  return text == kSwitchOn;
}

bool ksm_computeLocation(bool userIdentityEnabled, String* location, platform::PathInfo* lookedAt) {
  // The local application-data folder (UTF-8 already).
  String folder;
  if (!localAppData(&folder)) return false;
  // The local path.
  const String localPath = vaultPathIn(folder);
  ksm_keepVaultFoldersOwnerOnly(folderOf(localPath));
  // Nothing to put back or move: a file at the local path with the switch off, or the link
  // of a move already made. No lock is needed to read that.
  // One look at the local path answers that and, for a file that is no link, names the
  // file itself.
  const platform::PathInfo local = platform::env().pathInfo(localPath);
  const bool isLink = local.type == platform::PathType::kSymlink;
  if (userIdentityEnabled ? isLink : local.type != platform::PathType::kMissing) {
    if (isLink) return vaultFileAt(localPath, location);
    *location = localPath;
    if (lookedAt != nullptr) *lookedAt = local;
    return true;
  }
  // Under the key lock and the cross-process lock: a backup left behind is put back,
  // then the file moves to roaming when per-user identity is on.
  VaultLocationLock lock(folderOf(localPath));
  // Without the lock a backup cannot be put back, and an empty vault made in its place
  // would hide its values for good: no vault then.
  const String backup = backupPathOf(localPath);
  if (!lock.held() && !somethingAt(localPath) && somethingAt(backup)) {
    processLogger().error(kTag, kBackupOutOfReach, backup.c_str());
    return false;
  }
  const bool settled = lock.held() && restoreLeftBackup(localPath);
  String chosen = localPath;
  if (userIdentityEnabled) chosen = migratedLocation(localPath, settled);
  // The real file, so that SQLite's journal lies beside it; through the move's own
  // link only.
  return vaultFileAt(chosen, location);
}

bool ksm_locationWithoutMigration(bool userIdentityEnabled, String* location) {
  String folder;
  if (!localAppData(&folder)) return false;
  const String localPath = vaultPathIn(folder);
  const bool localAbsent = !somethingAt(localPath);
  const bool backupLeft = somethingAt(backupPathOf(localPath));
  const String roamingAppData = platform::env().roamingAppDataFolder();
  const String roamingPath = vaultPathIn(roamingAppData);
  const bool roams = userIdentityEnabled && !roamingAppData.empty() &&
                     !utilNamesOneItem(vaultFolderIn(folder), vaultFolderIn(roamingAppData));
  // What the next open would decide, step by step: a backup left alone is put back first;
  // the move links an absent local path, uses a roaming file already there, copies a local
  // file (same bytes as the local one until then) and keeps a file beside an older backup
  // local.
  String chosen = localPath;
  if (localAbsent && backupLeft) chosen = backupPathOf(localPath);
  if (roams) {
    const bool movable = localAbsent || !backupLeft;
    if (isSymlink(localPath) || (localAbsent && !backupLeft) ||
        (movable && somethingAt(roamingPath))) {
      chosen = roamingPath;
    }
  }
  *location = realVaultFile(chosen);
  return true;
}
