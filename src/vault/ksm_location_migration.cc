// ksm_migrateToRoaming: moves the vault file to the roaming profile and leaves a symbolic
// link at its local path. Each step either keeps the file whole at one of its two places
// or is undone: the link is made under a temporary name before the file is moved aside,
// a backup that was there before is never deleted, and a roaming copy stays whenever the
// local file could not be put back. No writer commits to the local file from the copy
// until the link stands: the move holds the file's write lock all that time.
#include <atomic>
#include <memory>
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
#include "vault/ksm_roaming_merge.h"
#include "vault/ksm_vault_files.h"
#include "vault/ksm_write_exclusion.h"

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
constexpr char kRoamingNotAFile[] = "The roaming %s is no file; ksm.db stays at its local path";
// The link is made here first and renamed over the local path once the file is aside.
constexpr char kLinkInProgressSuffix[] = ".link";
// What SQLite may leave beside a database file; beside the link they would belong to no
// file.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

constexpr char kNoLinksHere[] =
    "Symbolic links cannot be made here (error %d): ksm.db stays at its local path for the rest "
    "of this process";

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

// Set by the first link this process could not make for want of the right: every later
// move would copy the file, move it aside and put it back again for nothing.
std::atomic<bool> g_linksRefused{false};

// A link refused for want of the right (not an I/O error) is remembered, with one line.
void rememberIfRefused(const platform::Status& linked) {
  const bool refused = linked.kind() == platform::ErrorKind::kAccessDenied ||
                       linked.kind() == platform::ErrorKind::kUnsupported;
  if (refused && !g_linksRefused.exchange(true)) {
    processLogger().warn(kTag, kNoLinksHere, linked.code());
  }
}

}  // namespace

void ksm_forgetRefusedLinksForTesting() { g_linksRefused = false; }

KsmMigration ksm_migrateToRoaming(const NativeString& localPath, NativeString& newPath) {
  platform::Env& env = platform::env();
  newPath = localPath;
  // 1. The roaming application-data folder.
  const String roamingAppData = env.roamingAppDataFolder();
  if (roamingAppData.empty()) {
    processLogger().error(kUtilitiesTag, kFolderUnavailable, platform::errorCodeNotFound());
    processLogger().error(kTag, kNoRoamingFolder);
    return KsmMigration::kNotReady;
  }
  // 2. The local path as UTF-8.
  String local;
  if (!utilConvertNativeToString(localPath, local)) {
    processLogger().error(kTag, kPathsNotConverted);
    return KsmMigration::kNotReady;
  }
  // 3. The roaming vault folder, owner-only where made here.
  const String roamingFolder = vaultFolderIn(roamingAppData);
  if (!utilCreateDirectoryPath(brume::utf8ToUtf16(roamingFolder), platform::Access::kOwnerOnly)) {
    processLogger().error(kTag, kRoamingFolderNotMade);
    return KsmMigration::kNotReady;
  }
  ksm_keepVaultFoldersOwnerOnly(roamingFolder);
  // 4. The roaming path.
  const String roaming = vaultPathIn(roamingAppData);
  NativeString roamingPath;
  if (!utilConvertStringToNative(roaming, roamingPath)) {
    processLogger().error(kTag, kRoamingPathNotConverted);
    return KsmMigration::kNotReady;
  }
  // Roaming and local are one folder (the same variables, or a linked folder): the file is
  // already where it belongs, and a link would point at itself. (A file hard-linked into
  // both places needs no care: the move keeps the roaming name of it.)
  if (utilNamesOneItem(folderOf(local), roamingFolder)) return KsmMigration::kDone;
  // Links cannot be made here: the vault stays where it is, untouched.
  if (g_linksRefused) return KsmMigration::kDone;
  // 5. A roaming file already there takes the local records in; only a file can.
  const platform::PathType roamingType = env.pathInfo(roaming).type;
  bool existed = roamingType != platform::PathType::kMissing;
  if (existed && roamingType != platform::PathType::kFile) {
    processLogger().error(kTag, kRoamingNotAFile, roaming.c_str());
    return KsmMigration::kUndone;
  }
  // 6. Nothing local: link to the roaming file, which the session creates when missing.
  if (!somethingAt(local)) {
    const platform::Status linked = env.createSymlink(roaming, local);
    if (!linked) {
      processLogger().error(kTag, kLinkFailedKeepingLocal, linked.code());
      rememberIfRefused(linked);
      return KsmMigration::kUndone;
    }
    newPath = roamingPath;
    return KsmMigration::kDone;
  }
  // 7. Only a file or a link can be moved.
  const platform::PathInfo info = env.pathInfo(local);
  if (info.type != platform::PathType::kFile && info.type != platform::PathType::kSymlink) {
    processLogger().error(kTag, kNoAttributes,
                          platform::errorCodeFor(platform::ErrorKind::kIsADirectory));
    return KsmMigration::kNotReady;
  }
  // 8. Already the link.
  if (info.type == platform::PathType::kSymlink) {
    newPath = roamingPath;
    return KsmMigration::kDone;
  }
  // A backup from before may hold the only copy of the values: never replace it.
  const String backup = backupPathOf(local);
  if (somethingAt(backup)) {
    processLogger().error(kTag, kOlderBackupKept, backup.c_str());
    return KsmMigration::kUndone;
  }
  // Connections kept on the local file would outlive it.
  ksd_closeIdleConnections(local);
  // From here until the link stands no writer commits to the local file; the attempt is
  // undone, if at all, while that still holds.
  auto exclusion = std::make_unique<VaultWriteExclusion>(local);
  MigrationAttempt attempt(local, roaming);
  if (!exclusion->held()) {
    processLogger().error(kTag, kCopyFailed);
    return KsmMigration::kUndone;
  }
  // 9. The local records into the roaming file already there; else (or into an empty
  // one) a copy of the whole file.
  if (existed) {
    const VaultMerge merged = mergeVaultFileInto(local, roaming);
    if (merged == VaultMerge::kFailed) {
      processLogger().error(kTag, kCopyFailed);
      return KsmMigration::kUndone;
    }
    existed = merged == VaultMerge::kMerged;
  }
  if (!existed) {
    if (!copyVaultFileWhole(local, roaming)) {
      processLogger().error(kTag, kCopyFailed);
      return KsmMigration::kUndone;
    }
    attempt.copied();
  }
  // 11a. The link, under a temporary name while the file is still in place.
  const String temporaryLink = local + kLinkInProgressSuffix;
  env.removeFile(temporaryLink);  // left by an interrupted attempt, if at all
  const platform::Status linked = env.createSymlink(roaming, temporaryLink);
  if (!linked) {
    processLogger().error(kTag, kLinkFailedReverting, linked.code());
    rememberIfRefused(linked);
    return KsmMigration::kUndone;
  }
  attempt.linkedAt(temporaryLink);
  // 10. Move the local file aside. Where a file open elsewhere cannot be renamed (Windows),
  // the lock's own connection is in the way: it goes first, and a commit that came in
  // meanwhile is carried over again from the file aside, which no writer finds any more.
  String movedTo;
  const String counter = exclusion->changeCounter();
  bool aside = utilCreateBackupFile(local, movedTo);
  const bool released = !aside;
  if (released) {
    exclusion.reset();
    aside = utilCreateBackupFile(local, movedTo);
  }
  if (!aside) {
    processLogger().error(kTag, kBackupFailed);
    return KsmMigration::kUndone;
  }
  attempt.movedAsideTo(movedTo);
  if (released && (counter.empty() || vaultChangeCounter(movedTo) != counter) &&
      !(existed ? mergeVaultFileInto(movedTo, roaming) == VaultMerge::kMerged
                : copyVaultFileWhole(movedTo, roaming))) {
    processLogger().error(kTag, kCopyFailed);
    return KsmMigration::kUndone;
  }
  // 11b. The link takes the local name.
  const platform::Status placed = env.rename(temporaryLink, local);
  if (!placed) {
    processLogger().error(kTag, kLinkFailedReverting, placed.code());
    return KsmMigration::kUndone;
  }
  attempt.commit();
  exclusion.reset();
  processLogger().info(kTag, kMigrated);
  // Every record is in the roaming file now: the moved file and what SQLite left beside
  // its old name go.
  utilDeleteFileAtPath(movedTo);
  for (const char* suffix : kCompanionSuffixes) {
    if (env.pathInfo(local + suffix).type == platform::PathType::kFile) {
      env.removeFile(local + suffix);
    }
  }
  newPath = roamingPath;
  return KsmMigration::kDone;
}
