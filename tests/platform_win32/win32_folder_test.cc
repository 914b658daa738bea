#include "win32_folder_test.h"

#include <aclapi.h>

#include <atomic>
#include <cstdio>

namespace platform::win32 {
namespace {

std::atomic<unsigned> folderCounter{0};

std::string narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size,
                        nullptr, nullptr);
  return result;
}

// Removes |folder| and everything in it; links are removed, never followed.
void removeTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring item = folder + L"\\" + name;
      ::SetFileAttributesW(item.c_str(), FILE_ATTRIBUTE_NORMAL);
      const DWORD attributes = entry.dwFileAttributes;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::DeleteFileW(item.c_str());
      } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        ::RemoveDirectoryW(item.c_str());
      } else {
        removeTree(item);
      }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::RemoveDirectoryW(folder.c_str());
}

// Gives a new file of the temporary folder a protected DACL of one entry and reads whether
// it took it (wine makes a file's DACL of its owner, the system and everyone).
bool probeSetSecurityInfo() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  wchar_t name[MAX_PATH + 1];
  if (length == 0 || ::GetTempFileNameW(temp, L"acl", 0, name) == 0) return false;
  bool changed = false;
  HANDLE file =
      ::CreateFileW(name, READ_CONTROL | WRITE_DAC, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    BYTE aclBytes[256];
    PACL acl = reinterpret_cast<PACL>(aclBytes);
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof(sid);
    if (::InitializeAcl(acl, sizeof(aclBytes), ACL_REVISION) &&
        ::CreateWellKnownSid(WinWorldSid, nullptr, sid, &sidSize) &&
        ::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) &&
        ::SetSecurityInfo(file, SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, acl, nullptr) == ERROR_SUCCESS) {
      PACL read = nullptr;
      PSECURITY_DESCRIPTOR descriptor = nullptr;
      if (::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            &read, nullptr, &descriptor) == ERROR_SUCCESS) {
        changed = read != nullptr && read->AceCount == 1;
        ::LocalFree(descriptor);
      }
    }
    ::CloseHandle(file);
  }
  ::DeleteFileW(name);
  return changed;
}

}  // namespace

bool Win32FolderTest::systemSetsDacls() {
  static const bool sets = probeSetSecurityInfo();
  return sets;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size);
  return result;
}

void Win32FolderTest::SetUp() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  ASSERT_GT(length, 0u);
  char name[96];
  std::snprintf(name, sizeof(name), "tavprefs-w32-%lu-%u-%lu", ::GetCurrentProcessId(),
                folderCounter.fetch_add(1), ::GetTickCount());
  unique_ = name;
  root_ = narrow(std::wstring(temp, length)) + unique_;
  ASSERT_TRUE(::CreateDirectoryW(wide(root_).c_str(), nullptr)) << ::GetLastError();
}

void Win32FolderTest::TearDown() {
  if (!root_.empty()) removeTree(wide(root_));
}

std::string Win32FolderTest::path(const std::string& relative) const {
  std::string result = root_ + "\\" + relative;
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  return result;
}

void Win32FolderTest::writeFile(const std::string& relative, const std::string& bytes) {
  HANDLE file = ::CreateFileW(wide(path(relative)).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << relative << ": " << ::GetLastError();
  DWORD written = 0;
  EXPECT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  ::CloseHandle(file);
}

std::string Win32FolderTest::readFile(const std::string& relative) {
  HANDLE file = ::CreateFileW(wide(path(relative)).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  ::CloseHandle(file);
  return bytes;
}

void Win32FolderTest::makeFolder(const std::string& relative) {
  ASSERT_TRUE(::CreateDirectoryW(wide(path(relative)).c_str(), nullptr)) << relative;
}

bool Win32FolderTest::exists(const std::string& relative) {
  return attributesOf(relative) != INVALID_FILE_ATTRIBUTES;
}

DWORD Win32FolderTest::attributesOf(const std::string& relative) {
  return ::GetFileAttributesW(wide(path(relative)).c_str());
}

}  // namespace platform::win32
