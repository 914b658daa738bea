#include "util/backup_files.h"

#include "brumeutils/utf.h"
#include "log/logger.h"
#include "platform/env.h"
#include "platform/path.h"
#include "util/file_permissions.h"
#include "util/file_utils.h"
#include "util/native_conversions.h"
#include "util/path_helpers.h"

namespace {

constexpr char kTag[] = "Utilities";
constexpr char16_t kWideTag[] = u"Utilities";
constexpr char kPathNotConverted[] = "Failed to get wide string path";
constexpr char kNothingToBackUp[] = "File does not exists to create backup";
constexpr char kDiscriminatorNotRemoved[] = "Failed to remove discriminator from the end of file";
constexpr char kBackupPathNotConverted[] = "Failed to get wide string backup file path";
constexpr char kOldBackupNotRemoved[] = "Failed to remove the backup file already present:%d";
constexpr char kBackupCreated[] = "Backup file Created";
constexpr char kBackupFailed[] = "Failed to create Backup file :%d";
constexpr char kRestorePathsNotConverted[] = "Failed to convert path to wide char";
constexpr char kRemainsNotRemoved[] = "Failed to remove remains of the installation";
constexpr char16_t kRestoring[] = u"Backup File %ls Source File :%ls";
constexpr char kRestoreFailed[] = "Failed to Restore the Backup File";
constexpr char kRestored[] = "Backup Folder is restored to original File";

// No folder part: PathIsFileSpec.
bool isBareName(const NativeString& path) {
  for (const char16_t c : path) {
    if (platform::isPathSeparator(c)) return false;
  }
  return true;
}

}  // namespace

bool utilCreateBackupFile(const String& path, String& backupPath) {
  platform::Env& env = platform::env();
  // 1. The path in the platform's form.
  NativeString nativePath;
  if (!utilConvertPathToNative(path, nativePath)) {
    processLogger().trace(kTag, kPathNotConverted);
    return false;
  }
  // 2. Nothing to back up.
  if (!utilFileExists(nativePath)) {
    processLogger().warn(kTag, kNothingToBackUp);
    return true;
  }
  // 3. The backup name: without final separators, then "_bkp".
  String backup = path;
  if (!removeDiscriminator(backup)) {
    processLogger().info(kTag, kDiscriminatorNotRemoved);
    return false;
  }
  backup += kBackupSuffix;
  backupPath = backup;
  // 4. Convert the backup name.
  NativeString nativeBackup;
  if (!utilConvertStringToNative(backup, nativeBackup)) {
    processLogger().trace(kTag, kBackupPathNotConverted);
    return false;
  }
  // 5. An older backup file gives way.
  int lastError = 0;
  if (!utilDeleteFileWithError(nativeBackup, true, &lastError)) {
    processLogger().error(kTag, kOldBackupNotRemoved, lastError);
    return false;
  }
  // 6. Move aside.
  const String from = brume::utf16ToUtf8(nativePath);
  const String to = brume::utf16ToUtf8(nativeBackup);
  platform::Status status = env.rename(from, to);
  // 7. Refused: take the rights and try once more.
  if (!status && status.kind() == platform::ErrorKind::kAccessDenied &&
      utilGrantAdministratorsFullControl(nativePath)) {
    status = env.rename(from, to);
  }
  if (status) {
    processLogger().info(kTag, kBackupCreated);
    return true;
  }
  // 8. Not moved aside: the failure is logged with its code.
  processLogger().error(kTag, kBackupFailed, status.code());
  return false;
}

bool utilRestoreBackupFile(const String& backupPath, const String& homePath) {
  // 1. Convert both.
  NativeString nativeBackup;
  NativeString nativeHome;
  if (!utilConvertPathToNative(backupPath, nativeBackup) ||
      !utilConvertPathToNative(homePath, nativeHome)) {
    processLogger().info(kTag, kRestorePathsNotConverted);
    return false;
  }
  // 2. A bare name: clear what is there.
  if (isBareName(nativeHome) && !utilDeleteFile(nativeHome, true)) {
    processLogger().error(kTag, kRemainsNotRemoved);
    return false;
  }
  // 3. Say what goes where.
  processLogger().info(kWideTag, kRestoring, nativeBackup.c_str(), nativeHome.c_str());
  // 4. Rename back; a file at the home path is replaced, a folder there makes it fail.
  if (!platform::env().rename(brume::utf16ToUtf8(nativeBackup), brume::utf16ToUtf8(nativeHome))) {
    processLogger().fatal(kTag, kRestoreFailed);
    return false;
  }
  processLogger().info(kTag, kRestored);
  return true;
}
