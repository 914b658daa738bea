// readRegistryString: the narrow reader of the utilities group.
#include "util/registry_reader.h"

#include <gtest/gtest.h>

#include "support/not_a_file.h"
#include "support/sandbox.h"

namespace {

using testsupport::SandboxTest;

class RegistryReaderTest : public SandboxTest {
 protected:
  std::string read(const std::string& keyPath, const std::string& valueName) {
    String out = "untouched";
    readRegistryString(keyPath, valueName, out);
    return out;
  }
};

TEST_F(RegistryReaderTest, RootsAndTheDefaultRoot) {
  const char* key = "SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity";
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", key, "Enabled", "1");
  sandbox().setRegistryValue("HKEY_DYN_DATA", key, "Enabled", "dyn");
  sandbox().setRegistryValue("HKEY_CURRENT_USER", key, "Enabled", "user");
  sandbox().setRegistryValue("HKEY_USERS", key, "Enabled", "users");
  struct Case {
    std::string keyPath;
    const char* expected;
  } cases[] = {
      {std::string("HKEY_LOCAL_MACHINE\\") + key, "1"},
      {std::string("HKEY_DYN_DATA\\") + key, "dyn"},
      {std::string("HKEY_CURRENT_USER\\") + key, "user"},
      {std::string("HKEY_USERS\\") + key, "users"},
      // Any other root name reads the machine root.
      {std::string("HKLM\\") + key, "1"},
      {std::string("hkey_current_user\\") + key, "1"},
      {std::string("HKEY_PERFORMANCE_NLSTEXT\\") + key, "1"},
      // No backslash: nothing is read.
      {"HKEY_LOCAL_MACHINE", "untouched"},
      {"", "untouched"},
      {std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\Absent"), "untouched"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.keyPath, "Enabled"), c.expected) << c.keyPath;
}

TEST_F(RegistryReaderTest, ValueTextRules) {
  const char* key = "SOFTWARE\\Varnell";
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", key, "One", "1");
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", key, "Raw", "1", /*finalNewline=*/false);
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", key, "Fits", std::string(129, 'x'));
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", key, "TooLong", std::string(130, 'x'));
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", key, "Wide", "Grüße");
  // Three UTF-8 bytes a unit: the most file bytes a value that fits takes.
  std::string euros;
  for (int i = 0; i < 129; ++i) euros += "\u20ac";
  sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", key, "WideFits", euros);
  EXPECT_EQ(read("HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell", "WideFits"), euros);
  EXPECT_EQ(read("HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell", "One"), "1");
  EXPECT_EQ(read("HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell", "Raw"), "1");
  EXPECT_EQ(read("HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell", "Fits"), std::string(129, 'x'));
  // A value that does not fit the 260-byte buffer is not read.
  EXPECT_EQ(read("HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell", "TooLong"), "untouched");
  EXPECT_EQ(read("HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell", "Wide"), "Grüße");
  EXPECT_EQ(read("HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell", "..\\..\\x"), "untouched");
}

TEST_F(RegistryReaderTest, ValuesThatAreNotSmallRegularFilesAreNotRead) {
  using testsupport::NotAFile;
  struct Case {
    const char* name;
    NotAFile what;
  } cases[] = {
      {"Fifo", NotAFile::kFifo}, {"Zero", NotAFile::kZeroLink}, {"Huge", NotAFile::kSparseHuge}};
  for (const Case& c : cases) {
    const std::string path =
        sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Varnell", c.name, "x");
    testsupport::putInPlace(path, c.what);
    std::string value;
    ASSERT_TRUE(testsupport::returnsWithoutAWriter(
        path, [&] { value = read("HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell", c.name); }));
    EXPECT_EQ(value, "untouched") << c.name;
  }
}

}  // namespace
