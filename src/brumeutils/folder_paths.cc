// FileUtils::getShellFolderPath, getTempFolder and getFolderPath: the Windows folders, as
// the platform layer's known folders (docs/platform.md).
#include "brumeutils/folder_paths.h"

#include <optional>

#include "brumeutils/os_utils.h"
#include "brumeutils/string_utils.h"
#include "brumeutils/sub_folder.h"
#include "platform/env.h"
#include "platform/path.h"

namespace brume {
namespace {

// MAX_PATH: a folder path and its final zero fit 260 units.
constexpr size_t kMaxPath = 260;
constexpr int kCsidlFlagMask = 0xFF00;
constexpr int kArchitectureArm64 = 2;

constexpr SubFolder kMakerFolder = {"Varnell"};
constexpr SubFolder kBrumeFolder = {"Brume"};
constexpr SubFolder kKorrinFolder = {"Brume", "Korrin"};
constexpr SubFolder kKelpRefsFolder = {"VarnellFennick", "KelpRefs"};
constexpr SubFolder kOdraRefsFolder = {"OdraRefs"};
constexpr SubFolder kDravelFolder = {"Varnell Dravel"};
constexpr SubFolder kMakerDravelFolder = {"Varnell", "Varnell Dravel"};
constexpr SubFolder kMakerQuillaneFolder = {"Varnell", "Varnell Quillane"};

// The known folder that stands for each CSIDL number of the table; none for the others.
std::optional<platform::KnownFolder> knownFolderOf(int csidl) {
  using platform::KnownFolder;
  switch (csidl) {
    case kCsidlProgramFiles:
      return KnownFolder::kProgramFiles;
    case kCsidlProgramFilesX86:
      return KnownFolder::kProgramFilesX86;
    case kCsidlProgramFilesCommon:
      return KnownFolder::kProgramFilesCommon;
    case kCsidlProgramFilesCommonX86:
      return KnownFolder::kProgramFilesCommonX86;
    case kCsidlWindows:
      return KnownFolder::kWindows;
    case kCsidlSystem:
      return KnownFolder::kSystem;
    case kCsidlSystemX86:
      return KnownFolder::kSystemX86;
    case kCsidlFonts:
      return KnownFolder::kFonts;
    case kCsidlCommonPrograms:
      return KnownFolder::kCommonPrograms;
    case kCsidlProfile:
      return KnownFolder::kProfile;
    case kCsidlPersonal:
      return KnownFolder::kDocuments;
    case kCsidlAppData:
      return KnownFolder::kRoamingAppData;
    case kCsidlLocalAppData:
      return KnownFolder::kLocalAppData;
    case kCsidlCommonAppData:
      return KnownFolder::kCommonAppData;
    case kCsidlCommonDocuments:
      return KnownFolder::kCommonDocuments;
    default:
      return std::nullopt;
  }
}

std::optional<String> shellFolder(int csidl) {
  const std::optional<platform::KnownFolder> kind = knownFolderOf(csidl);
  String folder;
  if (!kind || !platform::env().knownFolder(*kind, &folder)) return std::nullopt;
  return folder;
}

bool fitsMaxPath(const NativeString& path) { return path.size() < kMaxPath; }

// The folders the original builds with SHGetSpecialFolderPathW: the CSIDL folder and
// |tail| below it, refused when the whole would not fit MAX_PATH.
bool specialFolderWith(int csidl, const SubFolder& tail, NativeString& path) {
  NativeString folder;
  if (!FileUtils::getShellFolderPath(csidl, folder)) return false;
  folder = below(folder, tail);
  if (!fitsMaxPath(folder)) return false;
  path = folder;
  return true;
}

bool withTail(bool found, const NativeString& base, const SubFolder& tail, NativeString& path) {
  if (!found) return false;
  path = below(base, tail);
  return true;
}

// A folder of |kind| and |tail| below it.
bool kindWith(uint32_t kind, const SubFolder& tail, NativeString& path) {
  NativeString base;
  return withTail(FileUtils::getFolderPath(kind, base), base, tail, path);
}

bool onArm64() {
  uint32_t bitness = 0;
  int32_t architecture = 0;
  return OSUtils::_GetOSDetails(bitness, architecture) && architecture == kArchitectureArm64;
}

bool executablePath(NativeString& path) {
  String executable;
  if (!platform::env().executablePath(&executable)) return false;
  NativeString native = toNative(executable);
  if (!fitsMaxPath(native)) return false;
  path = native;
  return true;
}

bool executableFolder(NativeString& path) {
  NativeString executable;
  if (!executablePath(executable)) return false;
  NativeString folder = platform::parentFolder(executable);
  if (folder.empty()) return false;
  path = std::move(folder);
  return true;
}

bool downloadsFolder(NativeString& path) {
  String folder;
  if (!platform::env().knownFolder(platform::KnownFolder::kDownloads, &folder)) return false;
  path = toNative(folder);
  return true;
}

}  // namespace

bool FileUtils::getShellFolderPath(int csidl, NativeString& path) {
  std::optional<String> folder = shellFolder(csidl & ~kCsidlFlagMask);
  return folder && shellFolderPathOf(std::move(*folder), path);
}

bool FileUtils::shellFolderPathOf(String folder, NativeString& path) {
  if (folder.empty()) return false;
  if (folder.size() > platform::pathRootLength(folder) &&
      platform::isPathSeparator(folder.back())) {
    folder.pop_back();
  }
  NativeString native = toNative(folder);
  if (!fitsMaxPath(native)) return false;
  path = std::move(native);
  return true;
}

bool FileUtils::getTempFolder(NativeString& path) {
  String folder;
  if (!platform::env().knownFolder(platform::KnownFolder::kTemp, &folder) || folder.empty()) {
    return false;
  }
  path = toNative(folder);
  return true;
}

bool FileUtils::getFolderPath(uint32_t kind, NativeString& path) {
  switch (kind) {
    case kFolderProgramFiles:
      return getShellFolderPath(kCsidlProgramFiles, path);
    case kFolderProgramFilesX86:
      return getShellFolderPath(kCsidlProgramFilesX86, path);
    case kFolderProgramFilesCommon:
      return getShellFolderPath(kCsidlProgramFilesCommon, path);
    case kFolderProgramFilesCommonX86:
      return getShellFolderPath(kCsidlProgramFilesCommonX86, path);
    case kFolderWindows:
      return getShellFolderPath(kCsidlWindows, path);
    case kFolderSystem:
      return getShellFolderPath(kCsidlSystem, path);
    case kFolderSystemX86:
      return getShellFolderPath(kCsidlSystemX86, path);
    case kFolderFonts:
      return getShellFolderPath(kCsidlFonts, path);
    case kFolderCommonPrograms:
      return getShellFolderPath(kCsidlCommonPrograms, path);
    case kFolderProfile:
    case kFolderProfileToo:
      return getShellFolderPath(kCsidlProfile, path);
    case kFolderPersonal:
      return getShellFolderPath(kCsidlPersonal, path);
    case kFolderAppData:
      return getShellFolderPath(kCsidlAppData, path);
    case kFolderLocalAppData:
      return getShellFolderPath(kCsidlLocalAppData, path);
    case kFolderCommonAppData:
      return getShellFolderPath(kCsidlCommonAppData, path);
    case kFolderCommonDocuments:
      return getShellFolderPath(kCsidlCommonDocuments, path);
    case kFolderTemp:
    case kFolderTempToo:
      return getTempFolder(path);
    case kFolderExecutable:
      return executablePath(path);
    case kFolderExecutableFolder:
      return executableFolder(path);
    case kFolderMakerCommonFiles:
      if (onArm64()) return GetTesk64Path(path);
      return specialFolderWith(kCsidlProgramFilesCommonX86, kMakerFolder, path);
    case kFolderTesk64:
      return GetTesk64Path(path);
    case kFolderMakerCommonFilesX86:
      return specialFolderWith(kCsidlProgramFilesCommonX86, kMakerFolder, path);
    case kFolderMakerLocal:
      return specialFolderWith(kCsidlLocalAppData, kMakerFolder, path);
    case kFolderMakerShared: {
      NativeString folder;
      getShellFolderPath(kCsidlCommonAppData, folder);
      path = below(folder, kMakerFolder);
      return true;
    }
    case kFolderBrumeCommonFiles:
      return kindWith(kFolderMakerCommonFiles, kBrumeFolder, path);
    case kFolderBrumeLocal:
      return kindWith(kFolderMakerLocal, kBrumeFolder, path);
    case kFolderBrumeShared:
      return kindWith(kFolderMakerShared, kBrumeFolder, path);
    case kFolderKorrinCommonFiles:
    case kFolderKorrinCommonFilesToo:
      return kindWith(kFolderMakerCommonFiles, kKorrinFolder, path);
    case kFolderKorrinLocal:
      return kindWith(kFolderMakerLocal, kKorrinFolder, path);
    case kFolderKelpRefs:
      return kindWith(kFolderMakerCommonFiles, kKelpRefsFolder, path);
    case kFolderOdraRefs:
      return kindWith(kFolderMakerCommonFiles, kOdraRefsFolder, path);
    case kFolderOdraRefs64:
      return kindWith(kFolderTesk64, kOdraRefsFolder, path);
    case kFolderDravel:
      if (onArm64()) return kindWith(kFolderTesk64, kDravelFolder, path);
      return specialFolderWith(kCsidlProgramFilesCommon, kMakerDravelFolder, path);
    case kFolderDravel64:
      return kindWith(kFolderTesk64, kDravelFolder, path);
    case kFolderQuillane:
      if (onArm64()) return getFolderPath(kFolderPexa64, path);
      return specialFolderWith(kCsidlProgramFiles, kMakerQuillaneFolder, path);
    case kFolderPexa64:
      return GetPexa64Path(path);
    case kFolderDownloads:
      return downloadsFolder(path);
    default:
      return false;
  }
}

}  // namespace brume
