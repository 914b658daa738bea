// OSUtils: OS details, version and build as the platform reports them, and
// getRegistryValue.
#include "brumeutils/os_utils.h"

#include <gtest/gtest.h>

#include <optional>

#include "brumeutils/log_levels.h"
#include "brumeutils/string_utils.h"
#include "capture_utility_log.h"
#include "platform/fault_injection_env.h"
#include "support/not_a_file.h"
#include "support/sandbox.h"

namespace brume {
namespace {

using platform::FaultInjectionEnv;

constexpr const char* kIdentityKey = "SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity";
constexpr char16_t kIdentityPath[] =
    u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity";

class OSUtilsTest : public UtilityLogCaptureTest {
 protected:
  void setSystem(int bitness, int architecture, uint32_t major, uint32_t minor,
                 std::optional<uint32_t> build) {
    platform::OsFacts facts;
    facts.bitness = bitness;
    facts.architecture = architecture;
    facts.majorVersion = major;
    facts.minorVersion = minor;
    facts.buildNumber = build;
    fault_.setOsFacts(facts);
  }

  testsupport::Sandbox sandbox_;
  FaultInjectionEnv fault_{&testsupport::baseEnv()};
  platform::ScopedEnvOverride use_{&fault_};
};

TEST_F(OSUtilsTest, OsDetailsByRoute) {
  struct Case {
    const char* machine;
    int kernelBitness;
    int kernelArchitecture;
    uint32_t bitness;
    int32_t architecture;
    int32_t deprecatedArchitecture;  // cannot tell ARM64
  } cases[] = {
      {"x86_64", 64, 1, 64, 1, 1},
      {"aarch64", 64, 2, 64, 2, 1},
      {"i686", 32, 0, 32, 0, 0},
      {"armv7l", 32, 0, 32, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    setSystem(c.kernelBitness, c.kernelArchitecture, 6, 1, 0);
    uint32_t bitness = 0;
    int32_t architecture = -1;
    ASSERT_TRUE(OSUtils::_GetOSDetails(bitness, architecture));
    EXPECT_EQ(bitness, c.bitness);
    EXPECT_EQ(architecture, c.architecture);
    ASSERT_TRUE(OSUtils::_GetOSDetailsDeprecated(bitness, architecture));
    EXPECT_EQ(bitness, c.bitness);
    EXPECT_EQ(architecture, c.deprecatedArchitecture);
  }
  EXPECT_TRUE(logs().empty());
}

// The release numbers themselves are read in the platform layer (kernel_machine_test.cc).
TEST_F(OSUtilsTest, VersionAndBuildAsTheSystemReportsThem) {
  struct Case {
    uint32_t major, minor;
    std::optional<uint32_t> reportedBuild;
    const char16_t* build;  // nullptr: getOSBuildNumber fails
  } cases[] = {
      {6, 1, 0u, u"0"},
      {5, 15, 153u, u"153"},
      {6, 12, 9u, u"9"},
      {4, 19, std::nullopt, nullptr},
      {0, 0, std::nullopt, nullptr},
      {6, 1, 2147483647u, u"2147483647"},
      {6, 1, 2147483648u, nullptr},  // beyond "%d"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    setSystem(64, 1, c.major, c.minor, c.reportedBuild);
    OSVersion version;
    version.servicePackMajor = 7;
    ASSERT_TRUE(OSUtils::getOSVersion(version));
    EXPECT_EQ(version.major, c.major);
    EXPECT_EQ(version.minor, c.minor);
    EXPECT_EQ(version.servicePackMajor, 0u);
    NativeString build = u"untouched";
    EXPECT_EQ(OSUtils::getOSBuildNumber(build), c.build != nullptr);
    EXPECT_EQ(build, c.build ? c.build : u"untouched");
  }
}

TEST_F(OSUtilsTest, RegistryValueAsTextOrDword) {
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kIdentityKey, "Enabled", "1");
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kIdentityKey, "Path", "/opt/Grüße");
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kIdentityKey, "Big", "4294967295");
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kIdentityKey, "Padded", "007");
  struct Case {
    const char16_t* name;
    const char16_t* type;
    const char16_t* expected;  // nullptr: fails
  } cases[] = {
      {u"Enabled", u"REG_DWORD", u"1"},    {u"Enabled", u"REG_SZ", u"1"},
      {u"Path", u"REG_SZ", u"/opt/Grüße"}, {u"Path", u"REG_EXPAND_SZ", u"/opt/Grüße"},
      {u"Path", u"REG_DWORD", nullptr},    {u"Big", u"REG_DWORD", u"4294967295"},
      {u"Padded", u"REG_DWORD", u"7"},     {u"Missing", u"REG_SZ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.name) + " as " + toUtf8(c.type));
    NativeString value = u"untouched";
    EXPECT_EQ(OSUtils::getRegistryValue(kIdentityPath, c.name, c.type, value, false),
              c.expected != nullptr);
    EXPECT_EQ(value, c.expected ? c.expected : u"untouched");
  }
}

TEST_F(OSUtilsTest, RegistryRootNamesAreExact) {
  sandbox_.setRegistryNumber("HKEY_LOCAL_MACHINE", kIdentityKey, "Enabled", 1);
  sandbox_.setRegistryNumber("HKEY_DYN_DATA", kIdentityKey, "Enabled", 1);
  struct Case {
    const char16_t* keyPath;
    bool found;
  } cases[] = {
      {kIdentityPath, true},
      {u"hkey_local_machine\\SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity", false},
      {u"HKEY_Local_Machine\\SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity", false},
      {u"HKLM\\SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity", false},
      {u"HKEY_DYN_DATA\\SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    clearLogs();
    NativeString value;
    EXPECT_EQ(OSUtils::getRegistryValue(c.keyPath, u"Enabled", u"REG_DWORD", value, true), c.found);
    // An unknown root fails at once: nothing opened, nothing logged.
    if (!c.found) {
      EXPECT_TRUE(logs().empty());
    }
  }
  // The refused roots never reached the registry.
  EXPECT_EQ(fault_.callCount(FaultInjectionEnv::Op::kRegistryKeyExists), 1);
  EXPECT_EQ(fault_.callCount(FaultInjectionEnv::Op::kReadRegistryValue), 1);
}

TEST_F(OSUtilsTest, RegistryMessages) {
  sandbox_.setRegistryNumber("HKEY_LOCAL_MACHINE", kIdentityKey, "Enabled", 1);
  NativeString value;
  ASSERT_TRUE(OSUtils::getRegistryValue(kIdentityPath, u"Enabled", u"REG_DWORD", value, false));
  ASSERT_EQ(logs().size(), 1u);
  EXPECT_EQ(logs()[0].level, kLogTrace);
  EXPECT_EQ(logs()[0].className, u"OSUtils");
  EXPECT_EQ(logs()[0].text, u"getRegistryValue: Status:1 Value:1 Error:0");

  clearLogs();
  value = u"before";
  EXPECT_FALSE(OSUtils::getRegistryValue(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Absent", u"Enabled",
                                         u"REG_SZ", value, false));
  ASSERT_EQ(logs().size(), 1u);
  EXPECT_EQ(logs()[0].level, kLogWarn);
  EXPECT_EQ(logs()[0].text, u"getRegistryValue: RegOpenKeyExW failed with error " +
                                toNative(std::to_string(platform::errorCodeNotFound())));

  clearLogs();
  fault_.failOnce(FaultInjectionEnv::Op::kReadRegistryValue, platform::ErrorKind::kAccessDenied);
  EXPECT_FALSE(OSUtils::getRegistryValue(kIdentityPath, u"Enabled", u"REG_SZ", value, false));
  ASSERT_EQ(logs().size(), 2u);
  EXPECT_EQ(logs()[0].level, kLogWarn);
  const NativeString denied = toNative(std::to_string(platform::errorCodeAccessDenied()));
  EXPECT_EQ(logs()[0].text, u"getRegistryValue: RegQueryValueExW failed with error " + denied);
  EXPECT_EQ(logs()[1].level, kLogTrace);
  EXPECT_EQ(logs()[1].text, u"getRegistryValue: Status:0 Value:before Error:" + denied);
  EXPECT_EQ(value, u"before");
}

TEST_F(OSUtilsTest, RegistryTextIsCutAtItsFirstZeroAndMustFitTheBuffer) {
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kIdentityKey, "Multi", std::string("a\0b", 3));
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kIdentityKey, "Fits", std::string(10239, 'x'));
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kIdentityKey, "Huge", std::string(10240, 'x'));
  NativeString value;
  ASSERT_TRUE(OSUtils::getRegistryValue(kIdentityPath, u"Multi", u"REG_MULTI_SZ", value, false));
  EXPECT_EQ(value, u"a");
  ASSERT_TRUE(OSUtils::getRegistryValue(kIdentityPath, u"Fits", u"REG_SZ", value, false));
  EXPECT_EQ(value.size(), 10239u);
  EXPECT_FALSE(OSUtils::getRegistryValue(kIdentityPath, u"Huge", u"REG_SZ", value, false));
  // Three UTF-8 bytes a unit: the most file bytes a value that fits takes.
  std::string euros;
  for (int i = 0; i < 10239; ++i) euros += "\u20ac";
  sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kIdentityKey, "WideFits", euros);
  ASSERT_TRUE(OSUtils::getRegistryValue(kIdentityPath, u"WideFits", u"REG_SZ", value, false));
  EXPECT_EQ(value, NativeString(10239, u'\u20ac'));
}

// A FIFO, an endless device or a huge file at a value path is a failed query, at once.
TEST_F(OSUtilsTest, RegistryValuesThatAreNotSmallRegularFilesFailTheQuery) {
  using testsupport::NotAFile;
  struct Case {
    const char* name;
    NotAFile what;
    const char16_t* message;
  } cases[] = {
      {"Fifo", NotAFile::kFifo, u"getRegistryValue: RegQueryValueExW failed with error 22"},
      {"Zero", NotAFile::kZeroLink, u"getRegistryValue: RegQueryValueExW failed with error 22"},
      {"Huge", NotAFile::kSparseHuge, u"getRegistryValue: RegQueryValueExW failed with error 27"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        sandbox_.setRegistryValue("HKEY_LOCAL_MACHINE", kIdentityKey, c.name, "x");
    testsupport::putInPlace(path, c.what);
    clearLogs();
    NativeString value = u"before";
    bool read = true;
    ASSERT_TRUE(testsupport::returnsWithoutAWriter(path, [&] {
      read = OSUtils::getRegistryValue(kIdentityPath, toNative(c.name), u"REG_SZ", value, false);
    }));
    EXPECT_FALSE(read);
    ASSERT_EQ(logs().size(), 2u);
    EXPECT_EQ(logs()[0].text, c.message);
    EXPECT_EQ(value, u"before");
  }
}

TEST_F(OSUtilsTest, CurrentUserValues) {
  sandbox_.setRegistryValue("HKEY_CURRENT_USER", "Software\\Varnell\\VLCID", "QvLangPref", "de_DE");
  NativeString value;
  ASSERT_TRUE(OSUtils::getRegistryValue(u"HKEY_CURRENT_USER\\Software\\Varnell\\VLCID",
                                        u"QvLangPref", u"REG_SZ", value, true));
  EXPECT_EQ(value, u"de_DE");
}

}  // namespace
}  // namespace brume
