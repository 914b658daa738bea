// The process's environment variables as UTF-8, and BRUME_SYSROOT.
#include "platform/win32/environment_win32.h"

#include <gtest/gtest.h>

#include <string>

#include "scoped_variable.h"

namespace platform::win32 {
namespace {

using win32test::ScopedVariable;

constexpr wchar_t kVariable[] = L"TAVPREFS_TEST_VARIABLE";
constexpr char kVariableName[] = "TAVPREFS_TEST_VARIABLE";

TEST(Win32EnvironmentTest, ValuesComeAsUtf8) {
  const ScopedVariable set(kVariable, std::wstring(L"Z\u00fcrich \u20ac"));
  EXPECT_EQ(environmentVariable(kVariableName),
            std::optional<std::string>("Z\xc3\xbcrich \xe2\x82\xac"));
}

TEST(Win32EnvironmentTest, ALongValueIsReadWhole) {
  const std::wstring value(5000, L'x');
  const ScopedVariable set(kVariable, value);
  const std::optional<std::string> read = environmentVariable(kVariableName);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, std::string(5000, 'x'));
}

TEST(Win32EnvironmentTest, AMissingVariableIsNone) {
  const ScopedVariable removed(kVariable, std::nullopt);
  EXPECT_EQ(environmentVariable(kVariableName), std::nullopt);
}

TEST(Win32EnvironmentTest, NamesThatNameNothingAreNone) {
  const ScopedVariable set(kVariable, std::wstring(L"x"));
  EXPECT_EQ(environmentVariable(""), std::nullopt);
  EXPECT_EQ(environmentVariable(std::string(kVariableName) + '\0' + "X"), std::nullopt);
  EXPECT_EQ(environmentVariable("TAVPREFS_\xff"), std::nullopt);
}

TEST(Win32EnvironmentTest, SysrootLosesItsFinalSeparators) {
  const struct {
    const char* value;
    const char* sysroot;
  } cases[] = {
      {"", ""},
      {"\\", ""},
      {"/", ""},
      {"C:\\", "C:"},
      {"C:\\machine", "C:\\machine"},
      {"C:\\machine\\", "C:\\machine"},
      {"C:\\machine\\/\\", "C:\\machine"},
      {"\\\\server\\share\\root\\", "\\\\server\\share\\root"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(sysrootOf(c.value), c.sysroot);
  }
}

TEST(Win32EnvironmentTest, SysrootIsReadFromBrumeSysroot) {
  {
    const ScopedVariable set(L"BRUME_SYSROOT", std::wstring(L"C:\\fake machine\\"));
    EXPECT_EQ(sysrootFolder(), "C:\\fake machine");
  }
  const ScopedVariable removed(L"BRUME_SYSROOT", std::nullopt);
  EXPECT_EQ(sysrootFolder(), "");
}

}  // namespace
}  // namespace platform::win32
