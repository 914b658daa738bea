#include "platform/win32/known_folders_win32.h"

// <windows.h> first: the shell's headers need its types.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <memory>

#include "platform/win32/error_win32.h"
#include "platform/win32/hresult_win32.h"
#include "platform/win32/text_win32.h"

namespace platform::win32 {
namespace {

// The FOLDERID of each kind but kTemp. In a 32-bit process on a 64-bit system the shell
// gives ProgramFiles, ProgramFilesCommon and System in their 32-bit form, as the CSIDL
// calls do.
const KNOWNFOLDERID* folderIdOf(KnownFolder kind) {
  switch (kind) {
    case KnownFolder::kProfile:
      return &FOLDERID_Profile;
    case KnownFolder::kDocuments:
      return &FOLDERID_Documents;
    case KnownFolder::kRoamingAppData:
      return &FOLDERID_RoamingAppData;
    case KnownFolder::kLocalAppData:
      return &FOLDERID_LocalAppData;
    case KnownFolder::kCommonAppData:
      return &FOLDERID_ProgramData;
    case KnownFolder::kCommonDocuments:
      return &FOLDERID_PublicDocuments;
    case KnownFolder::kCommonPrograms:
      return &FOLDERID_CommonPrograms;
    case KnownFolder::kProgramFiles:
      return &FOLDERID_ProgramFiles;
    case KnownFolder::kProgramFilesX86:
      return &FOLDERID_ProgramFilesX86;
    case KnownFolder::kProgramFilesCommon:
      return &FOLDERID_ProgramFilesCommon;
    case KnownFolder::kProgramFilesCommonX86:
      return &FOLDERID_ProgramFilesCommonX86;
    case KnownFolder::kWindows:
      return &FOLDERID_Windows;
    case KnownFolder::kSystem:
      return &FOLDERID_System;
    case KnownFolder::kSystemX86:
      return &FOLDERID_SystemX86;
    case KnownFolder::kFonts:
      return &FOLDERID_Fonts;
    case KnownFolder::kDownloads:
      return &FOLDERID_Downloads;
    case KnownFolder::kTemp:
      break;
  }
  return nullptr;
}

// The shell's answer is freed with CoTaskMemFree, also when the call failed.
struct TaskMemoryFree {
  void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};
using ShellText = std::unique_ptr<wchar_t, TaskMemoryFree>;

Status shellFolder(const KNOWNFOLDERID& id, std::string* path) {
  wchar_t* raw = nullptr;
  // Not verified: a folder not made yet still has its path, as on Linux.
  const HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &raw);
  const ShellText text(raw);
  // E_FAIL: a folder that has no path (a virtual one).
  if (hr == E_FAIL) return Status::error(ErrorKind::kNotFound, static_cast<int>(hr));
  if (FAILED(hr)) return hresultError(hr);
  if (!text) return Status::error(ErrorKind::kNotFound, errorCodeFor(ErrorKind::kNotFound));
  *path = toUtf8(std::wstring(text.get()));
  return Status::ok();
}

// First the length it needs, then the folder into a buffer of that length and one more;
// asked again should the variables change in between.
Status tempFolder(std::string* path) {
  DWORD needed = ::GetTempPathW(0, nullptr);
  while (needed != 0) {
    std::wstring folder(needed + 1, L'\0');
    const DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), &folder[0]);
    if (length == 0) break;
    if (length < folder.size()) {
      folder.resize(length);
      *path = toUtf8(folder);
      return Status::ok();
    }
    needed = length;
  }
  return lastWin32Error();
}

}  // namespace

Status knownFolderPath(KnownFolder kind, std::string* path) {
  if (kind == KnownFolder::kTemp) return tempFolder(path);
  const KNOWNFOLDERID* id = folderIdOf(kind);
  if (id == nullptr) return Status::error(ErrorKind::kInvalidArgument, ERROR_INVALID_PARAMETER);
  return shellFolder(*id, path);
}

}  // namespace platform::win32
