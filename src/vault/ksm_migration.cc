// ksm_migrateToRoaming: moves the vault file to the roaming profile and leaves a symbolic
// link at its local path. Each step either keeps the file whole at one of its two places
// or is undone: the link is made under a temporary name before the file is moved aside,
// a backup that was there before is never deleted, and a roaming copy stays whenever the
// local file could not be put back.
#include <utility>

#include "brumeutils/utf.h"
#include "log/logger.h"
#include "platform/env.h"
#include "util/backup_files.h"
#include "util/file_utils.h"
#include "util/native_conversions.h"
#include "vault/db/ksd_idle_connections.h"
#include "vault/ksm_location.h"
#include "vault/ksm_owner_only_folders.h"
#include "vault/ksm_roaming_copy.h"
#include "vault/ksm_vault_files.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kUtilitiesTag[] = u"Utilities";
constexpr char16_t kFolderUnavailable[] =
    u"Unable to retreive Local App Data Path from Win library, error occured  : %d";
constexpr char kNoRoamingFolder[] = "Unable to get User AppData Roaming Path";
constexpr char kPathsNotConverted[] =
    "Unable to get String from Native string for Roaming Path Creation";
constexpr char kRoamingFolderNotMade[] =
    "Error occured while creating base directory for roaming profile";
constexpr char kRoamingPathNotConverted[] =
    "Unable to get Native String from String for roaming profile";
constexpr char kLinkFailedKeepingLocal[] =
    "Failed in creating Symbolic Link with error %d, returning original path";
constexpr char kNoAttributes[] = "Unable to get file attributes of KSM.db as USF, Error %d";
constexpr char kOlderBackupKept[] = "An older backup %s is kept; ksm.db stays at its local path";
constexpr char kCopyFailed[] = "Error occured while moving file to Roaming location";
constexpr char kBackupFailed[] =
    "Failed to generate backup file, deleting copied file at new location";
constexpr char kMigrated[] = "Successfully created migrated ksm.db to new location";
constexpr char kLinkFailedReverting[] =
    "Failed in creating Symbolic Link with error %d, reverting all changes";
// The link is made here first and renamed over the local path once the file is aside.
constexpr char kLinkInProgressSuffix[] = ".link";

constexpr int kDone = 0;
constexpr int kNotReady = -1;
constexpr int kUndone = -5;

// What one attempt has changed so far; the destructor undoes it unless commit() was
// called: the local file is put back, then the temporary link and the roaming copy made
// by this attempt are removed. A copy is kept when the local file could not be put back.
class MigrationAttempt {
 public:
  MigrationAttempt(String localPath, String roamingPath)
      : localPath_(std::move(localPath)), roamingPath_(std::move(roamingPath)) {}
  ~MigrationAttempt() {
    if (committed_) return;
    bool localWhole = true;
    if (!backupPath_.empty()) localWhole = utilRestoreBackupFile(backupPath_, localPath_);
    if (!temporaryLink_.empty()) platform::env().removeFile(temporaryLink_);
    if (copied_ && localWhole) utilDeleteFileAtPath(roamingPath_);
  }
  MigrationAttempt(const MigrationAttempt&) = delete;
  MigrationAttempt& operator=(const MigrationAttempt&) = delete;

  void copied() { copied_ = true; }
  void linkedAt(const String& temporaryLink) { temporaryLink_ = temporaryLink; }
  void movedAsideTo(const String& backupPath) { backupPath_ = backupPath; }
  void commit() { committed_ = true; }

 private:
  const String localPath_;
  const String roamingPath_;
  bool copied_ = false;
  String temporaryLink_;  // "" until made
  String backupPath_;     // "" until the local file is aside
  bool committed_ = false;
};

}  // namespace

int ksm_migrateToRoaming(const NativeString& localPath, NativeString& newPath) {
  platform::Env& env = platform::env();
  newPath = localPath;
  // 1. The roaming application-data folder.
  const String roamingAppData = env.roamingAppDataFolder();
  if (roamingAppData.empty()) {
    processLogger().error(kUtilitiesTag, kFolderUnavailable, platform::errorCodeNotFound());
    processLogger().error(kTag, kNoRoamingFolder);
    return kNotReady;
  }
  // 2. The local path as UTF-8.
  String local;
  if (!utilConvertNativeToString(localPath, local)) {
    processLogger().error(kTag, kPathsNotConverted);
    return kNotReady;
  }
  // 3. The roaming vault folder, owner-only where made here.
  const String roamingFolder = vaultFolderIn(roamingAppData);
  if (!utilCreateDirectoryPath(brume::utf8ToUtf16(roamingFolder), platform::Access::kOwnerOnly)) {
    processLogger().error(kTag, kRoamingFolderNotMade);
    return kNotReady;
  }
  ksm_keepVaultFoldersOwnerOnly(roamingFolder);
  // 4. The roaming path.
  const String roaming = vaultPathIn(roamingAppData);
  NativeString roamingPath;
  if (!utilConvertStringToNative(roaming, roamingPath)) {
    processLogger().error(kTag, kRoamingPathNotConverted);
    return kNotReady;
  }
  // Roaming and local are one folder (the same variables, or a linked folder): the file is
  // already where it belongs, and a link would point at itself. (A file hard-linked into
  // both places needs no care: the move keeps the roaming name of it.)
  if (utilNamesOneItem(folderOf(local), roamingFolder)) return kDone;
  // 5. A roaming file already there is used as it is.
  const bool existed = utilFileExists(roamingPath);
  // 6. Nothing local: link to the roaming file, which the session creates when missing.
  if (!somethingAt(local)) {
    const platform::Status linked = env.createSymlink(roaming, local);
    if (!linked) {
      processLogger().error(kTag, kLinkFailedKeepingLocal, linked.code());
      return kUndone;
    }
    newPath = roamingPath;
    return kDone;
  }
  // 7. Only a file or a link can be moved.
  const platform::PathInfo info = env.pathInfo(local);
  if (info.type != platform::PathType::kFile && info.type != platform::PathType::kSymlink) {
    processLogger().error(kTag, kNoAttributes,
                          platform::errorCodeFor(platform::ErrorKind::kIsADirectory));
    return kNotReady;
  }
  // 8. Already the link.
  if (info.type == platform::PathType::kSymlink) {
    newPath = roamingPath;
    return kDone;
  }
  // A backup from before may hold the only copy of the values: never replace it.
  const String backup = backupPathOf(local);
  if (somethingAt(backup)) {
    processLogger().error(kTag, kOlderBackupKept, backup.c_str());
    return kUndone;
  }
  MigrationAttempt attempt(local, roaming);
  // Connections kept on the local file would outlive it.
  ksd_closeIdleConnections(local);
  // 9. Copy the file whole, unless the roaming one is to be used.
  if (!existed) {
    if (!copyVaultFileWhole(local, roaming)) {
      processLogger().error(kTag, kCopyFailed);
      return kUndone;
    }
    attempt.copied();
  }
  // 11a. The link, under a temporary name while the file is still in place.
  const String temporaryLink = local + kLinkInProgressSuffix;
  env.removeFile(temporaryLink);  // left by an interrupted attempt, if at all
  const platform::Status linked = env.createSymlink(roaming, temporaryLink);
  if (!linked) {
    processLogger().error(kTag, kLinkFailedReverting, linked.code());
    return kUndone;
  }
  attempt.linkedAt(temporaryLink);
  // 10. Move the local file aside.
  String movedTo;
  if (!utilCreateBackupFile(local, movedTo)) {
    processLogger().error(kTag, kBackupFailed);
    return kUndone;
  }
  attempt.movedAsideTo(movedTo);
  // A transaction committed after the copy was taken: copy again from the file now aside.
  if (!existed && !sameChangeCounter(movedTo, roaming) && !copyVaultFileWhole(movedTo, roaming)) {
    processLogger().error(kTag, kCopyFailed);
    return kUndone;
  }
  // 11b. The link takes the local name.
  const platform::Status placed = env.rename(temporaryLink, local);
  if (!placed) {
    processLogger().error(kTag, kLinkFailedReverting, placed.code());
    return kUndone;
  }
  attempt.commit();
  processLogger().info(kTag, kMigrated);
  utilDeleteFileAtPath(movedTo);
  newPath = roamingPath;
  return kDone;
}
