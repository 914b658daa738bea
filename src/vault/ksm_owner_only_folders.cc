#include "vault/ksm_owner_only_folders.h"

#include <mutex>
#include <set>

#include "log/logger.h"
#include "platform/env.h"
#include "platform/path.h"
#include "vault/ksm_vault_files.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kNarrowed[] = "Folder %s could be used by other users: made its owner's alone";
constexpr char kNotNarrowed[] =
    "Folder %s can be used by other users and could not be made its owner's alone, error %d";

std::mutex g_checkedMutex;
std::set<String> g_checked;  // GUARDED_BY(g_checkedMutex)

// Narrows |folder| once per process when it is ours and open to others.
void keepOwnerOnly(const String& folder) {
  {
    std::lock_guard<std::mutex> hold(g_checkedMutex);
    if (!g_checked.insert(folder).second) return;
  }
  platform::Env& env = platform::env();
  const platform::PathInfo info = env.pathInfo(folder);
  if (info.type != platform::PathType::kDirectory || !env.ownedByCurrentUser(info) ||
      !platform::openToOthers(info)) {
    return;
  }
  const platform::Status narrowed = env.removeOthersAccess(folder, info);
  if (narrowed) {
    processLogger().info(kTag, kNarrowed, folder.c_str());
  } else {
    processLogger().warn(kTag, kNotNarrowed, folder.c_str(), narrowed.code());
  }
}

}  // namespace

void ksm_keepVaultFoldersOwnerOnly(const String& vaultFolder) {
  if (platform::fileName(vaultFolder) != kVaultFolderName) return;
  const String makerFolder = folderOf(vaultFolder);
  if (platform::fileName(makerFolder) == kMakerFolderName) keepOwnerOnly(makerFolder);
  keepOwnerOnly(vaultFolder);
}

void ksm_forgetCheckedVaultFoldersForTesting() {
  std::lock_guard<std::mutex> hold(g_checkedMutex);
  g_checked.clear();
}
