// The known folders as the shell names them, and the temporary folder of GetTempPathW.
#include "platform/win32/known_folders_win32.h"

// <windows.h> first: <shlobj.h> needs its types.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/text_win32.h"
#include "scoped_variable.h"

namespace platform::win32 {
namespace {

using win32test::ScopedVariable;

// The CSIDL that the folder table asks for each kind; the shell's older call answers it.
const struct {
  KnownFolder kind;
  int csidl;
  const char* name;
} kCsidlKinds[] = {
    {KnownFolder::kProfile, CSIDL_PROFILE, "CSIDL_PROFILE"},
    {KnownFolder::kDocuments, CSIDL_PERSONAL, "CSIDL_PERSONAL"},
    {KnownFolder::kRoamingAppData, CSIDL_APPDATA, "CSIDL_APPDATA"},
    {KnownFolder::kLocalAppData, CSIDL_LOCAL_APPDATA, "CSIDL_LOCAL_APPDATA"},
    {KnownFolder::kCommonAppData, CSIDL_COMMON_APPDATA, "CSIDL_COMMON_APPDATA"},
    {KnownFolder::kCommonDocuments, CSIDL_COMMON_DOCUMENTS, "CSIDL_COMMON_DOCUMENTS"},
    {KnownFolder::kCommonPrograms, CSIDL_COMMON_PROGRAMS, "CSIDL_COMMON_PROGRAMS"},
    {KnownFolder::kProgramFiles, CSIDL_PROGRAM_FILES, "CSIDL_PROGRAM_FILES"},
    {KnownFolder::kProgramFilesX86, CSIDL_PROGRAM_FILESX86, "CSIDL_PROGRAM_FILESX86"},
    {KnownFolder::kProgramFilesCommon, CSIDL_PROGRAM_FILES_COMMON, "CSIDL_PROGRAM_FILES_COMMON"},
    {KnownFolder::kProgramFilesCommonX86, CSIDL_PROGRAM_FILES_COMMONX86,
     "CSIDL_PROGRAM_FILES_COMMONX86"},
    {KnownFolder::kWindows, CSIDL_WINDOWS, "CSIDL_WINDOWS"},
    {KnownFolder::kSystem, CSIDL_SYSTEM, "CSIDL_SYSTEM"},
    {KnownFolder::kSystemX86, CSIDL_SYSTEMX86, "CSIDL_SYSTEMX86"},
    {KnownFolder::kFonts, CSIDL_FONTS, "CSIDL_FONTS"},
};

std::string csidlFolder(int csidl) {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) return "";
  return toUtf8(std::wstring(folder));
}

std::string folderOf(KnownFolder kind) {
  std::string path;
  const Status status = knownFolderPath(kind, &path);
  EXPECT_TRUE(status) << "error " << status.code();
  return path;
}

bool isDrivePath(const std::string& path) {
  return path.size() >= 3 && path[1] == ':' && path[2] == '\\';
}

TEST(Win32KnownFoldersTest, EachKindIsTheFolderOfItsCsidl) {
  for (const auto& c : kCsidlKinds) {
    SCOPED_TRACE(c.name);
    const std::string path = folderOf(c.kind);
    EXPECT_TRUE(isDrivePath(path)) << path;
    EXPECT_NE(path.back(), '\\') << path;
    EXPECT_EQ(path, csidlFolder(c.csidl));
  }
}

TEST(Win32KnownFoldersTest, DownloadsIsInTheProfile) {
  EXPECT_EQ(folderOf(KnownFolder::kDownloads), folderOf(KnownFolder::kProfile) + "\\Downloads");
}

TEST(Win32KnownFoldersTest, TheTemporaryFolderKeepsOneFinalSeparator) {
  const struct {
    const wchar_t* tmp;
    const char* folder;
  } cases[] = {
      {L"C:\\TavPrefs temp", "C:\\TavPrefs temp\\"},
      {L"C:\\TavPrefs temp\\", "C:\\TavPrefs temp\\"},
      {L"C:\\Z\u00fcrich", "C:\\Z\xc3\xbcrich\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(std::wstring(c.tmp)));
    // GetTempPathW takes TMP first; it need not exist.
    const ScopedVariable tmp(L"TMP", std::wstring(c.tmp));
    EXPECT_EQ(folderOf(KnownFolder::kTemp), c.folder);
  }
}

}  // namespace
}  // namespace platform::win32
