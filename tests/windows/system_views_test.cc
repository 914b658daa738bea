// What this 32-bit program is told about the system it runs on, outside any sandbox: the
// bitness, the program-files folders and the registry views. It runs once in the 32-bit
// wine prefix and once in a 64-bit one (WoW64); TAVPREFS_WINE_ARCH ("win32" or "win64")
// names the prefix CTest chose, so that a run in the wrong one fails instead of passing
// with the other half of the cases.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "brumeutils/folder_paths.h"
#include "brumeutils/os_utils.h"
#include "brumeutils/string_utils.h"
#include "platform/env.h"
#include "support/logging/host_log_capture.h"
#include "util/registry_reader.h"

namespace {

using brume::FileUtils;
using brume::OSUtils;
using brume::toNative;
using brume::toUtf8;

bool underWow64() {
  BOOL wow64 = FALSE;
  EXPECT_TRUE(::IsWow64Process(::GetCurrentProcess(), &wow64));
  return wow64 != FALSE;
}

// The prefix CTest ran this program in; the program itself must see the same.
TEST(SystemViewsTest, TheProgramRunsInThePrefixItWasMeantFor) {
  const char* arch = std::getenv("TAVPREFS_WINE_ARCH");
  ASSERT_NE(arch, nullptr);
  EXPECT_EQ(underWow64(), std::string(arch) == "win64") << arch;
}

// A 32-bit process on a 64-bit x64 system is told 64 and x64 by both routes; on a 32-bit
// system 32 and x86.
TEST(SystemViewsTest, TheBitnessIsThatOfTheSystemNotOfTheProcess) {
  const bool wow64 = underWow64();
  const platform::OsFacts facts = platform::env().osFacts();
  EXPECT_EQ(facts.bitness, wow64 ? 64 : 32);
  EXPECT_EQ(facts.architecture, wow64 ? 1 : 0);
  uint32_t bitness = 0;
  int32_t architecture = -1;
  ASSERT_TRUE(OSUtils::_GetOSDetails(bitness, architecture));
  EXPECT_EQ(bitness, wow64 ? 64u : 32u);
  EXPECT_EQ(architecture, wow64 ? 1 : 0);
  bitness = 0;
  architecture = -1;
  ASSERT_TRUE(OSUtils::_GetOSDetailsDeprecated(bitness, architecture));
  EXPECT_EQ(bitness, wow64 ? 64u : 32u);
  EXPECT_EQ(architecture, wow64 ? 1 : 0);
}

std::string folder(uint32_t kind) {
  NativeString path;
  EXPECT_TRUE(FileUtils::getFolderPath(kind, path)) << kind;
  return toUtf8(path);
}

// The shell gives a 32-bit process the 32-bit program-files folders under either name; the
// maker's 64-bit folders come from the 64-bit registry view, so they are the native ones.
TEST(SystemViewsTest, TheProgramFilesFoldersOfEachKind) {
  testsupport::ScopedHostLogFunction quiet(nullptr);
  const std::string x86 = "C:\\Program Files (x86)";
  if (!underWow64()) {
    EXPECT_EQ(folder(brume::kFolderProgramFiles), "C:\\Program Files");
    EXPECT_EQ(folder(brume::kFolderProgramFilesX86), "C:\\Program Files");
    NativeString path = u"untouched";
    EXPECT_FALSE(FileUtils::GetPexa64Path(path));
    EXPECT_FALSE(FileUtils::GetTesk64Path(path));
    EXPECT_EQ(path, u"untouched");
    return;
  }
  EXPECT_EQ(folder(brume::kFolderProgramFiles), x86);
  EXPECT_EQ(folder(brume::kFolderProgramFilesX86), x86);
  EXPECT_EQ(folder(brume::kFolderProgramFilesCommon), x86 + "\\Common Files");
  EXPECT_EQ(folder(brume::kFolderProgramFilesCommonX86), x86 + "\\Common Files");
  EXPECT_EQ(folder(brume::kFolderQuillane), x86 + "\\Varnell\\Varnell Quillane");
  EXPECT_EQ(folder(brume::kFolderMakerCommonFiles), x86 + "\\Common Files\\Varnell");
  EXPECT_EQ(folder(brume::kFolderPexa64), "C:\\Program Files\\Varnell\\Varnell Quillane");
  EXPECT_EQ(folder(brume::kFolderTesk64), "C:\\Program Files\\Common Files\\Varnell");
  EXPECT_EQ(folder(brume::kFolderOdraRefs64), "C:\\Program Files\\Common Files\\Varnell\\OdraRefs");
}

// A key of the test's own under HKEY_LOCAL_MACHINE\SOFTWARE, which a 64-bit system keeps
// apart for each view (Wow6432Node); it is deleted from both afterwards.
class RegistryViewsTest : public ::testing::Test {
 protected:
  RegistryViewsTest()
      : subkey_("SOFTWARE\\TavPrefsTest\\RegistryViews-" +
                std::to_string(::GetCurrentProcessId())) {}
  ~RegistryViewsTest() override {
    const std::wstring ours = wide(subkey_.substr(sizeof("SOFTWARE")));
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      HKEY software = nullptr;
      if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | view, &software) !=
          ERROR_SUCCESS) {
        continue;
      }
      ::RegDeleteTreeW(software, ours.c_str());
      // Gone only once no other test's key is left in it.
      ::RegDeleteKeyExW(software, L"TavPrefsTest", view, 0);
      ::RegCloseKey(software);
    }
  }

  static std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
  }

  // Sets "View" of the test's key (|below| appended) in one view to |text|.
  void write(REGSAM view, const std::string& below, const std::wstring& text) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, wide(subkey_ + below).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key, L"View", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }

  std::string keyPath(const std::string& below = "") const {
    return "HKEY_LOCAL_MACHINE\\" + subkey_ + below;
  }

  // The two readers of the product and the Env's views, each as UTF-8 ("" when not read).
  std::string wideReader(const std::string& path, bool defaultView) const {
    NativeString value;
    testsupport::ScopedHostLogFunction quiet(nullptr);
    if (!OSUtils::getRegistryValue(toNative(path), u"View", u"REG_SZ", value, defaultView)) {
      return "";
    }
    return toUtf8(value);
  }
  static std::string narrowReader(const std::string& path) {
    String value;
    readRegistryString(path, "View", value);
    return value;
  }

 private:
  std::string subkey_;
};

// The 64-bit view is read where the product asks for it (getRegistryValue unless its
// default-view flag is set; readRegistryString first), the process's own view (the 32-bit
// one under WoW64) where it asks for the default; readRegistryString takes the 32-bit
// view's key only when the 64-bit one cannot be opened. A 32-bit system has one view.
TEST_F(RegistryViewsTest, EachReaderTakesItsView) {
  const bool wow64 = underWow64();
  write(KEY_WOW64_64KEY, "", L"64-bit view");
  write(KEY_WOW64_32KEY, "", L"32-bit view");
  write(KEY_WOW64_32KEY, "\\Only32", L"32-bit view only");
  const std::string both = wow64 ? "64-bit view" : "32-bit view";  // one key on a 32-bit system
  EXPECT_EQ(wideReader(keyPath(), false), both);
  EXPECT_EQ(wideReader(keyPath(), true), "32-bit view");
  EXPECT_EQ(narrowReader(keyPath()), both);
  EXPECT_EQ(narrowReader(keyPath("\\Only32")), "32-bit view only");
  EXPECT_EQ(wideReader(keyPath("\\Only32"), false), wow64 ? "" : "32-bit view only");
  EXPECT_EQ(wideReader(keyPath("\\Only32"), true), "32-bit view only");

  platform::RegistryValue value;
  const std::string subkey = keyPath().substr(sizeof("HKEY_LOCAL_MACHINE"));
  ASSERT_TRUE(platform::env().readRegistryValue("HKEY_LOCAL_MACHINE", subkey, "View",
                                                platform::RegistryView::k64Bit,
                                                platform::RegistryValueType::kString, &value));
  EXPECT_EQ(value.text, both);
  ASSERT_TRUE(platform::env().readRegistryValue("HKEY_LOCAL_MACHINE", subkey, "View",
                                                platform::RegistryView::kDefault,
                                                platform::RegistryValueType::kString, &value));
  EXPECT_EQ(value.text, "32-bit view");
}

// The system's own folder values, as the maker's 64-bit folders read them.
TEST(SystemViewsTest, TheSystemsProgramFilesValueOfEachView) {
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  NativeString native, own;
  testsupport::ScopedHostLogFunction quiet(nullptr);
  ASSERT_TRUE(
      OSUtils::getRegistryValue(toNative(key), u"ProgramFilesDir", u"REG_SZ", native, false));
  ASSERT_TRUE(OSUtils::getRegistryValue(toNative(key), u"ProgramFilesDir", u"REG_SZ", own, true));
  EXPECT_EQ(toUtf8(native), "C:\\Program Files");
  EXPECT_EQ(toUtf8(own), underWow64() ? "C:\\Program Files (x86)" : "C:\\Program Files");
}

}  // namespace
