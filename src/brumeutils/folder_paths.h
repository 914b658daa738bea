#pragma once
// FileUtils of the in-house utility library: the well-known folders and the maker's
// product folders under them. Reports to the utility log sink with class name "FileUtils".
// No state is held between calls; every operation may run on any thread. The output is
// written only on success. Paths are in the platform's form (platform/path.h); the
// folders are the platform layer's known folders (docs/platform.md lists each one).
#include <cstdint>

#include "brumeutils/file_delete.h"
#include "brumeutils/strings.h"

namespace brume {

// The CSIDL numbers the folder table uses (the Windows values).
enum Csidl : int {
  kCsidlPersonal = 0x05,
  kCsidlFonts = 0x14,
  kCsidlCommonPrograms = 0x17,
  kCsidlAppData = 0x1a,
  kCsidlLocalAppData = 0x1c,
  kCsidlCommonAppData = 0x23,
  kCsidlWindows = 0x24,
  kCsidlSystem = 0x25,
  kCsidlProgramFiles = 0x26,
  kCsidlProfile = 0x28,
  kCsidlSystemX86 = 0x29,
  kCsidlProgramFilesX86 = 0x2a,
  kCsidlProgramFilesCommon = 0x2b,
  kCsidlProgramFilesCommonX86 = 0x2c,
  kCsidlCommonDocuments = 0x2e,
};

// The folder kinds of getFolderPath, with the numbers hosts pass.
enum FolderKind : uint32_t {
  kFolderProgramFiles = 0,
  kFolderProgramFilesX86 = 1,
  kFolderProgramFilesCommon = 2,
  kFolderProgramFilesCommonX86 = 3,
  kFolderWindows = 4,
  kFolderSystem = 5,
  kFolderSystemX86 = 6,
  kFolderFonts = 7,
  kFolderCommonPrograms = 8,
  kFolderProfile = 9,
  kFolderProfileToo = 10,
  kFolderPersonal = 11,
  kFolderAppData = 12,
  kFolderLocalAppData = 13,
  kFolderCommonAppData = 14,
  kFolderCommonDocuments = 15,
  kFolderTemp = 18,
  kFolderExecutable = 19,
  kFolderExecutableFolder = 20,
  kFolderMakerCommonFiles = 21,
  kFolderTesk64 = 22,
  kFolderMakerCommonFilesX86 = 23,
  kFolderMakerLocal = 24,
  kFolderMakerShared = 25,
  kFolderBrumeCommonFiles = 26,
  kFolderBrumeLocal = 27,
  kFolderBrumeShared = 28,
  kFolderKorrinCommonFiles = 29,
  kFolderKorrinCommonFilesToo = 30,
  kFolderKorrinLocal = 31,
  kFolderKelpRefs = 32,
  kFolderOdraRefs = 33,
  kFolderOdraRefs64 = 34,
  kFolderDravel = 35,
  kFolderDravel64 = 36,
  kFolderQuillane = 37,
  kFolderPexa64 = 38,
  kFolderTempToo = 41,
  kFolderDownloads = 45,
};

class FileUtils {
 public:
  // The folder of a CSIDL number (flag bits such as CSIDL_FLAG_CREATE are ignored), one
  // trailing separator removed. False for a number without a known folder or a path of 260
  // units or more.
  static bool getShellFolderPath(int csidl, NativeString& path);
  // getShellFolderPath of |folder|, a known folder as the Env gave it.
  static bool shellFolderPathOf(String folder, NativeString& path);
  // The temporary folder, with its final separator.
  static bool getTempFolder(NativeString& path);
  // The folder of |kind| (a FolderKind; see the folder table); kinds not listed fail.
  static bool getFolderPath(uint32_t kind, NativeString& path);
  // The 64-bit common-files folder's "Varnell"; fails on a 32-bit system.
  static bool GetTesk64Path(NativeString& path);
  // The 64-bit program-files folder's "Varnell/Varnell Quillane"; fails on a 32-bit system.
  static bool GetPexa64Path(NativeString& path);

  // See file_delete.h.
  static bool deleteFile(const NativeString& path) { return fileUtilsDeleteFile(path); }
};

}  // namespace brume
