#include "vault/ksm_location_lock.h"

#include "brumeutils/utf.h"
#include "log/logger.h"
#include "platform/path.h"
#include "util/file_utils.h"
#include "vault/db/ksd_key_store.h"
#include "vault/ksm_vault_files.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kLockFailed[] = "Unable to lock %s for the ksm.db location, error %d";

}  // namespace

VaultLocationLock::VaultLocationLock(const String& localVaultFolder) : keyLock_(vaultKeyLock()) {
  platform::Env& env = platform::env();
  const String lockPath = platform::joinPath(localVaultFolder, kLocationLockName);
  // The folder logs its own failure; the lock then fails with "not found".
  utilCreateDirectoryPath(brume::utf8ToUtf16(localVaultFolder), platform::Access::kOwnerOnly);
  // Made here, owner-only from the call that makes it, before the lock opens it; a name
  // another process made meanwhile is used as it is.
  if (!somethingAt(lockPath)) {
    std::unique_ptr<platform::WritableFile> file;
    if (env.openWritable(lockPath, platform::OpenMode::kCreateNew, &file,
                         platform::Access::kOwnerOnly)) {
      file->close();
    }
  }
  const platform::Status status = env.lockFile(lockPath, kLocationLockTimeoutMs, &fileLock_);
  if (!status) {
    fileLock_.reset();
    processLogger().error(kTag, kLockFailed, lockPath.c_str(), status.code());
    return;
  }
  // One made wider by an older version is narrowed; it tells others nothing but is ours.
  if (!platform::hasOwnerOnlyRights(env.pathInfo(lockPath))) env.makeOwnerOnly(lockPath);
}
