// FileUtils::GetTesk64Path and GetPexa64Path: the maker's folders under the 64-bit
// common-files and program-files folders, as the registry names them.
#include "brumeutils/folder_paths.h"
#include "brumeutils/log_levels.h"
#include "brumeutils/os_utils.h"
#include "brumeutils/string_utils.h"
#include "brumeutils/sub_folder.h"
#include "brumeutils/utility_log_sink.h"
#include "platform/env.h"

namespace brume {
namespace {

constexpr char16_t kClassName[] = u"FileUtils";
constexpr const char* kFoldersRoot = "HKEY_LOCAL_MACHINE";
constexpr const char* kFoldersKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char16_t kFoldersKeyPath[] =
    u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char16_t kStringType[] = u"REG_SZ";
constexpr uint32_t kBitness32 = 32;

// One of the two product folders.
struct ProductFolder {
  const char16_t* unsupported;  // logged on a 32-bit system
  const char16_t* failed;       // logged when the folder value cannot be read
  const char* valueName;        // of the folders key
  const char16_t* nativeValueName;
  platform::KnownFolder standIn;  // when the registry holds no value
  SubFolder tail;
};

constexpr ProductFolder kTesk64 = {u"Inside GetTesk64Path | API not supported on 32bit OS",
                                   u"Inside GetTesk64Path | Failed to get Tesk64 path",
                                   "CommonFilesDir",
                                   u"CommonFilesDir",
                                   platform::KnownFolder::kProgramFilesCommon,
                                   {"Varnell"}};
constexpr ProductFolder kPexa64 = {u"Inside GetPexa64Path | API not supported on 32bit OS",
                                   u"Inside GetPexa64Path | Failed to get Pexa64 path",
                                   "ProgramFilesDir",
                                   u"ProgramFilesDir",
                                   platform::KnownFolder::kProgramFiles,
                                   {"Varnell", "Varnell Quillane"}};

// The folder value: the registry's when it holds one, else the known folder (a machine
// whose registry stand-in was never filled in).
bool baseFolder(const ProductFolder& folder, NativeString& base) {
  platform::Env& env = platform::env();
  platform::RegistryValue probe;
  if (env.readRegistryValue(kFoldersRoot, kFoldersKey, folder.valueName,
                            platform::RegistryView::k64Bit, platform::RegistryValueType::kString,
                            &probe)
          .kind() == platform::ErrorKind::kNotFound) {
    std::string known;
    if (!env.knownFolder(folder.standIn, &known)) return false;
    base = toNative(known);
    return true;
  }
  return OSUtils::getRegistryValue(kFoldersKeyPath, folder.nativeValueName, kStringType, base,
                                   false);
}

bool productFolder(const ProductFolder& folder, NativeString& path) {
  // 1. Only a 64-bit system has these folders.
  uint32_t bitness = 0;
  int32_t architecture = 0;
  const bool known = OSUtils::_GetOSDetails(bitness, architecture);
  if (known && bitness == kBitness32) {
    utilityLog(kLogError, kClassName, folder.unsupported);
    return false;
  }
  // 2-3. The folder value, then the maker's folder under it.
  NativeString base;
  if (!known || !baseFolder(folder, base)) {
    utilityLog(kLogError, kClassName, folder.failed);
    return false;
  }
  path = below(base, folder.tail);
  return true;
}

}  // namespace

bool FileUtils::GetTesk64Path(NativeString& path) { return productFolder(kTesk64, path); }

bool FileUtils::GetPexa64Path(NativeString& path) { return productFolder(kPexa64, path); }

}  // namespace brume
