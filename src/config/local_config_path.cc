#include "config/local_config_path.h"

#include "brumeutils/folder_paths.h"
#include "brumeutils/string_utils.h"
#include "config/config_signature.h"
#include "config/host_log.h"
#include "platform/env.h"
#include "platform/path.h"

namespace prefs {
namespace {

constexpr char16_t kConfigFileName[] = u"TavConfig.xml";
constexpr char16_t kProcessorClass[] = u"TavPrefsMessageProcessor";
constexpr char16_t kNotPresent[] = u"TavConfig is not Present";

}  // namespace

// The program-files folder joined with "Varnell" and "Varnell Quillane", or on an ARM64
// machine GetPexa64Path.
bool productFolder(NativeString& folder) {
  return brume::FileUtils::getFolderPath(brume::kFolderQuillane, folder);
}

bool findLocalConfigXml(NativeString& path) {
  // 1.-2. The product folder and the file name. Without a folder there is nothing to look
  // at: the file name joined to no folder would name a file at the root of the file system.
  NativeString folder;
  const bool haveFolder = productFolder(folder) && !folder.empty();
  const NativeString candidate = platform::joinPath(folder, kConfigFileName);

  // 3. The file must be there.
  if (!haveFolder || !platform::env().exists(brume::toUtf8(candidate))) {
    hostLog(brume::kLogTrace, kProcessorClass, kNotPresent);
    return false;
  }
  // 4. Its signature must check out.
  if (!verifyConfigSignature(candidate)) return false;
  path = candidate;
  return true;
}

}  // namespace prefs
