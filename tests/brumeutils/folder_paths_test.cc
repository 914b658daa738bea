// FileUtils folders: the kind table, the product folders and their failures.
#include "brumeutils/folder_paths.h"

#include <gtest/gtest.h>

#include "brumeutils/log_levels.h"
#include "brumeutils/string_utils.h"
#include "capture_utility_log.h"
#include "platform/fault_injection_env.h"
#include "support/sandbox.h"

namespace brume {
namespace {

using platform::FaultInjectionEnv;

constexpr const char* kFoldersKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

platform::OsFacts system(int bitness, int architecture) {
  platform::OsFacts facts;
  facts.majorVersion = 6;
  facts.minorVersion = 1;
  facts.buildNumber = 0;
  facts.bitness = bitness;
  facts.architecture = architecture;
  return facts;
}

class FolderPathsTest : public UtilityLogCaptureTest {
 protected:
  FolderPathsTest() { fault_.setOsFacts(system(64, 1)); }  // x86_64

  std::string folder(uint32_t kind) {
    NativeString path = u"untouched";
    if (!FileUtils::getFolderPath(kind, path)) {
      EXPECT_EQ(path, u"untouched") << "kind " << kind;
      return "(fails)";
    }
    return toUtf8(path);
  }
  std::string root() { return sandbox_.sysroot(); }
  std::string home() { return sandbox_.home(); }
  std::string data() { return sandbox_.dataHome(); }
  std::string config() { return sandbox_.configHome(); }

  testsupport::Sandbox sandbox_;
  FaultInjectionEnv fault_{&testsupport::baseEnv()};
  platform::ScopedEnvOverride use_{&fault_};
};

TEST_F(FolderPathsTest, EveryKindOnAnX64Machine) {
  fault_.setExecutablePath("/usr/lib/host/bin/TavHost");
  sandbox_.setEnv("XDG_DOCUMENTS_DIR", home() + "/Docs/");
  const std::string commonX86Maker = root() + "/opt/common/Varnell";
  const std::string tesk = root() + "/opt/common/Varnell";
  const std::string local = data() + "/Varnell";
  const std::string shared = root() + "/var/lib/Varnell";
  struct Case {
    uint32_t kind;
    std::string expected;
  } cases[] = {
      {0, root() + "/opt"},
      {1, root() + "/opt"},
      {2, root() + "/opt/common"},
      {3, root() + "/opt/common"},
      {4, root() + "/usr"},
      {5, root() + "/usr/lib"},
      {6, root() + "/usr/lib32"},
      {7, root() + "/usr/share/fonts"},
      {8, root() + "/usr/share/applications"},
      {9, home()},
      {10, home()},
      {11, home() + "/Docs"},
      {12, config()},
      {13, data()},
      {14, root() + "/var/lib"},
      {15, root() + "/srv/Documents"},
      {16, "(fails)"},
      {17, "(fails)"},
      {18, sandbox_.tempFolder()},
      {19, "/usr/lib/host/bin/TavHost"},
      {20, "/usr/lib/host/bin"},
      {21, commonX86Maker},
      {22, tesk},
      {23, commonX86Maker},
      {24, local},
      {25, shared},
      {26, commonX86Maker + "/Brume"},
      {27, local + "/Brume"},
      {28, shared + "/Brume"},
      {29, commonX86Maker + "/Brume/Korrin"},
      {30, commonX86Maker + "/Brume/Korrin"},
      {31, local + "/Brume/Korrin"},
      {32, commonX86Maker + "/VarnellFennick/KelpRefs"},
      {33, commonX86Maker + "/OdraRefs"},
      {34, tesk + "/OdraRefs"},
      {35, root() + "/opt/common/Varnell/Varnell Dravel"},
      {36, tesk + "/Varnell Dravel"},
      {37, root() + "/opt/Varnell/Varnell Quillane"},
      {38, root() + "/opt/Varnell/Varnell Quillane"},
      {39, "(fails)"},
      {40, "(fails)"},
      {41, sandbox_.tempFolder()},
      {42, "(fails)"},
      {44, "(fails)"},
      {45, home() + "/Downloads"},
      {46, "(fails)"},
      {1000, "(fails)"},
  };
  for (const Case& c : cases) EXPECT_EQ(folder(c.kind), c.expected) << "kind " << c.kind;
  EXPECT_TRUE(logs().empty());
}

TEST_F(FolderPathsTest, Arm64TakesTheNativeFoldersFromTheRegistry) {
  fault_.setOsFacts(system(64, 2));  // aarch64
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kFoldersKey, "CommonFilesDir", "/native/common");
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kFoldersKey, "ProgramFilesDir", "/native/pf");
  struct Case {
    uint32_t kind;
    std::string expected;
  } cases[] = {
      {21, "/native/common/Varnell"},
      {22, "/native/common/Varnell"},
      {23, root() + "/opt/common/Varnell"},  // always the x86 folder
      {26, "/native/common/Varnell/Brume"},
      {29, "/native/common/Varnell/Brume/Korrin"},
      {35, "/native/common/Varnell/Varnell Dravel"},
      {37, "/native/pf/Varnell/Varnell Quillane"},
      {38, "/native/pf/Varnell/Varnell Quillane"},
  };
  for (const Case& c : cases) EXPECT_EQ(folder(c.kind), c.expected) << "kind " << c.kind;
}

TEST_F(FolderPathsTest, ShellFoldersLoseOneTrailingSlash) {
  sandbox_.setEnv("XDG_DATA_HOME", data() + "/");
  EXPECT_EQ(folder(13), data());
  sandbox_.setEnv("XDG_DATA_HOME", "relative/path");  // not absolute: ignored
  EXPECT_EQ(folder(13), home() + "/.local/share");
  sandbox_.setEnv("XDG_DOWNLOAD_DIR", "/media/downloads");
  EXPECT_EQ(folder(45), "/media/downloads");
  NativeString path;
  ASSERT_TRUE(FileUtils::getShellFolderPath(kCsidlLocalAppData | 0x8000, path));
  EXPECT_EQ(toUtf8(path), home() + "/.local/share");
  EXPECT_FALSE(FileUtils::getShellFolderPath(0x07, path));  // CSIDL_STARTUP: no stand-in
}

TEST_F(FolderPathsTest, PathsMustFitMaxPath) {
  // 259 units fit as a shell folder; appending the maker folder would not.
  std::string longFolder = "/" + std::string(258, 'd');
  sandbox_.setEnv("XDG_DATA_HOME", longFolder);
  EXPECT_EQ(folder(13), longFolder);
  EXPECT_EQ(folder(24), "(fails)");
  EXPECT_EQ(folder(27), "(fails)");
  sandbox_.setEnv("XDG_DATA_HOME", longFolder + "d");
  EXPECT_EQ(folder(13), "(fails)");
  fault_.setExecutablePath("/" + std::string(259, 'e'));
  EXPECT_EQ(folder(19), "(fails)");
  EXPECT_EQ(folder(20), "(fails)");
}

TEST_F(FolderPathsTest, ProductFoldersFromTheRegistryOrTheStandIn) {
  NativeString path;
  ASSERT_TRUE(FileUtils::GetTesk64Path(path));
  EXPECT_EQ(toUtf8(path), root() + "/opt/common/Varnell");
  ASSERT_TRUE(FileUtils::GetPexa64Path(path));
  EXPECT_EQ(toUtf8(path), root() + "/opt/Varnell/Varnell Quillane");

  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kFoldersKey, "CommonFilesDir", "/cf");
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kFoldersKey, "ProgramFilesDir", "/pf");
  ASSERT_TRUE(FileUtils::GetTesk64Path(path));
  EXPECT_EQ(path, u"/cf/Varnell");
  ASSERT_TRUE(FileUtils::GetPexa64Path(path));
  EXPECT_EQ(path, u"/pf/Varnell/Varnell Quillane");
}

TEST_F(FolderPathsTest, ProductFoldersFailOnA32BitSystem) {
  fault_.setOsFacts(system(32, 0));  // i686
  struct Case {
    bool (*call)(NativeString&);
    const char16_t* message;
  } cases[] = {
      {&FileUtils::GetTesk64Path, u"Inside GetTesk64Path | API not supported on 32bit OS"},
      {&FileUtils::GetPexa64Path, u"Inside GetPexa64Path | API not supported on 32bit OS"},
  };
  for (const Case& c : cases) {
    clearLogs();
    NativeString path = u"untouched";
    EXPECT_FALSE(c.call(path));
    EXPECT_EQ(path, u"untouched");
    ASSERT_EQ(logs().size(), 1u);
    EXPECT_EQ(logs()[0].level, kLogError);
    EXPECT_EQ(logs()[0].className, u"FileUtils");
    EXPECT_EQ(logs()[0].text, c.message);
  }
  EXPECT_EQ(folder(22), "(fails)");
  EXPECT_EQ(folder(38), "(fails)");
  EXPECT_EQ(folder(34), "(fails)");
  // The x86 folders do not need the 64-bit ones.
  EXPECT_EQ(folder(21), root() + "/opt/common/Varnell");
  EXPECT_EQ(folder(37), root() + "/opt/Varnell/Varnell Quillane");
}

TEST_F(FolderPathsTest, UnreadableFolderValueFails) {
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kFoldersKey, "CommonFilesDir", "/cf");
  fault_.failAlways(FaultInjectionEnv::Op::kReadRegistryValue, platform::ErrorKind::kAccessDenied,
                    "CommonFilesDir");
  NativeString path = u"untouched";
  EXPECT_FALSE(FileUtils::GetTesk64Path(path));
  EXPECT_EQ(path, u"untouched");
  ASSERT_FALSE(logs().empty());
  EXPECT_EQ(logs().back().level, kLogError);
  EXPECT_EQ(logs().back().text, u"Inside GetTesk64Path | Failed to get Tesk64 path");
}

}  // namespace
}  // namespace brume
