// The registry stand-in: values are files under the system root (HKEY_CURRENT_USER under
// the user's configuration folder).
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "platform/env.h"
#include "support/not_a_file.h"
#include "support/sandbox.h"

namespace platform {
namespace {

using testsupport::SandboxTest;

// Reads registry values and looks up keys that are really files and folders, and checks both the
// answers and the refusals. The root key, the parts of the subkey and the value name form a path
// below etc/Varnell/registry in the system root, or below Varnell/registry in the configuration
// folder for the current user. Tests plant a value with setRegistryValue or by writing the file at
// its full path, then ask through readText, keyExists or env_ itself. Outputs start with a marker
// text, so that a failed read can be seen to leave them alone.
constexpr const char* kMachine = "HKEY_LOCAL_MACHINE";
// The doubled backslashes are single ones in the string; each separates two keys and so becomes
// one folder level.
constexpr const char* kIdentity = "SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity";

class EnvRegistryTest : public SandboxTest {
 protected:
  // A text read in the default view; *value is the text on success, else left alone.
  Status readText(const std::string& root, const std::string& subkey, const std::string& valueName,
                  std::string* value, uint64_t queryBufferBytes = kRegistryQueryBufferBytes) {
    // The read goes into a local first, so the caller's text changes only on success. The DWORD
    // test passes its own RegistryValue instead, to see what the Env itself does to it on failure.
    RegistryValue read;
    const Status status =
        env_.readRegistryValue(root, subkey, valueName, RegistryView::kDefault,
                               RegistryValueType::kString, &read, queryBufferBytes);
    if (status) *value = read.text;
    return status;
  }
  // The answer is a plain bool, so a missing key and a refused name both come back as false.
  bool keyExists(const std::string& root, const std::string& subkey) {
    return env_.registryKeyExists(root, subkey, RegistryView::kDefault);
  }

  Env& env_ = defaultEnv();
};

// One "\n" goes and nothing else: "1\n\n" keeps its first newline, and "x y\r\n" keeps the
// carriage return. A file holding just "\n" and an empty file both read as an empty value, which
// is a success and not a missing value.
TEST_F(EnvRegistryTest, ValueTextDropsExactlyOneFinalNewline) {
  struct Case {
    const char* fileBytes;
    const char* value;
  } cases[] = {{"1\n", "1"},
               {"1", "1"},
               {"1\n\n", "1\n"},
               {"\n", ""},
               {"", ""},
               {"two\nlines\n", "two\nlines"},
               {"C:\\x y\r\n", "C:\\x y\r"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileBytes);
    // The last argument, false, keeps the bytes as given; with a newline added by the helper,
    // "1\n\n" would read back as "1\n\n" and not as "1\n".
    sandbox().setRegistryValue(kMachine, kIdentity, "Enabled", c.fileBytes, false);
    // Differs from every expected value, so that an empty result can be told from an output that
    // was not written.
    std::string value = "unset";
    ASSERT_TRUE(readText(kMachine, kIdentity, "Enabled", &value));
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(EnvRegistryTest, ValuesLiveUnderTheSystemRoot) {
  sandbox().writeFile(
      "sysroot/etc/Varnell/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Varnell/Brume/"
      "Path",
      "/opt/x\n");
  std::string value;
  ASSERT_TRUE(readText(kMachine, "SOFTWARE\\Varnell\\Brume", "Path", &value));
  EXPECT_EQ(value, "/opt/x");
  // A key is a folder: SOFTWARE\Varnell exists because Brume lies below it, though it holds no
  // value of its own.
  EXPECT_TRUE(keyExists(kMachine, "SOFTWARE\\Varnell"));
  // A final backslash adds no empty part to the path and is accepted.
  EXPECT_TRUE(keyExists(kMachine, "SOFTWARE\\Varnell\\Brume\\"));
  EXPECT_FALSE(keyExists(kMachine, "SOFTWARE\\Other"));
  // The root key is part of the path, so the same subkey under another root is a different key.
  EXPECT_FALSE(keyExists("HKEY_USERS", "SOFTWARE\\Varnell"));
}

TEST_F(EnvRegistryTest, CurrentUserLivesUnderTheConfigFolder) {
  sandbox().writeFile(
      "config/Varnell/registry/HKEY_CURRENT_USER/Software/Varnell/VLCID/"
      "QvLangPref",
      "de_DE\n");
  std::string value;
  // The root key alone picks the tree: the same subkey and value name are asked again below with
  // the machine root and are not found.
  ASSERT_TRUE(readText("HKEY_CURRENT_USER", "Software\\Varnell\\VLCID", "QvLangPref", &value));
  EXPECT_EQ(value, "de_DE");
  // Not found under the machine tree.
  EXPECT_EQ(readText(kMachine, "Software\\Varnell\\VLCID", "QvLangPref", &value).kind(),
            ErrorKind::kNotFound);
}

TEST_F(EnvRegistryTest, MissingKeysValuesAndFoldersReadAsNotFound) {
  // Creates the key SOFTWARE with one subkey and no values, so the three reads below fail for
  // different reasons: no such key, no such value, and a folder where a value file would be.
  sandbox().makeDirectories("sysroot/etc/Varnell/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Sub");
  std::string value = "unchanged";
  EXPECT_EQ(readText(kMachine, "SOFTWARE\\None", "Enabled", &value).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(readText(kMachine, "SOFTWARE", "Missing", &value).kind(), ErrorKind::kNotFound);
  // A subkey is not a value.
  EXPECT_EQ(readText(kMachine, "SOFTWARE", "Sub", &value).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(value, "unchanged");
}

TEST_F(EnvRegistryTest, NamesNeverLeaveTheTree) {
  // A file the names below would reach if they were taken as paths.
  sandbox().writeFile("sysroot/etc/Varnell/registry/secret", "s\n");
  // A second target, one level deeper: the subkey "." would reach this one, while ".." would reach
  // the file above.
  sandbox().writeFile("sysroot/etc/Varnell/registry/HKEY_LOCAL_MACHINE/secret", "s\n");
  struct Case {
    const char* root;
    const char* subkey;
    const char* value;
  } cases[] = {{kMachine, "..", "secret"},
               {kMachine, "SOFTWARE\\..\\..", "secret"},
               {kMachine, "a/../..", "secret"},
               {kMachine, ".", "secret"},
               {kMachine, "", "../secret"},
               {kMachine, "", ".."},
               {kMachine, "", "a/b"},
               {"..", "", "secret"},
               {"HKEY_LOCAL_MACHINE/..", "", "secret"},
               {"", "", "secret"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " | " + c.subkey + " | " + c.value);
    std::string value = "unchanged";
    // kInvalidArgument and not kNotFound: the name itself is refused, whatever lies on disk.
    // Backslash and slash forms are both covered, in the root, the subkey and the value name.
    EXPECT_EQ(readText(c.root, c.subkey, c.value, &value).kind(), ErrorKind::kInvalidArgument);
    EXPECT_EQ(value, "unchanged");
  }
  // Taken as a path, this would lead from the machine's folder up to etc/Varnell, which exists, so
  // false here comes from the refusal.
  EXPECT_FALSE(keyExists(kMachine, "..\\.."));
}

TEST_F(EnvRegistryTest, SystemRootRelocatesTheMachineTree) {
  // Planted under the sandbox's own system root. It stays there as "1", so reading "0" later shows
  // that the other tree was used.
  sandbox().setRegistryValue(kMachine, kIdentity, "Enabled", "1");
  sandbox().writeFile(
      "other/etc/Varnell/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Varnell/Identity/"
      "UserSpecificIdentity/Enabled",
      "0\n");
  std::string value;
  // The final slash must make no difference. The Env has to look at the variable again at this
  // call, as it does after the next change.
  sandbox().setEnv("BRUME_SYSROOT", sandbox().path("other") + "/");
  ASSERT_TRUE(readText(kMachine, kIdentity, "Enabled", &value));
  EXPECT_EQ(value, "0");
  // Nothing was created at this path: a system root that does not exist reads like a missing
  // value.
  sandbox().setEnv("BRUME_SYSROOT", sandbox().path("empty"));
  EXPECT_EQ(readText(kMachine, kIdentity, "Enabled", &value).kind(), ErrorKind::kNotFound);
}

// An empty value name means the key's default value, as in the Windows registry. The helper that
// writes it and the Env that reads it must agree on the file name that stands for it.
TEST_F(EnvRegistryTest, DefaultValueIsTheFileAt) {
  sandbox().setRegistryValue(kMachine, "SOFTWARE\\Key", "", "default text");
  std::string value;
  ASSERT_TRUE(readText(kMachine, "SOFTWARE\\Key", "", &value));
  EXPECT_EQ(value, "default text");
}

// A value file is read only when it is a regular file, and never further than one byte
// past its reader's limit: a FIFO, an endless device or a huge file fails at once.
TEST_F(EnvRegistryTest, ValuesThatAreNotSmallRegularFilesAreRefused) {
  using testsupport::NotAFile;
  struct Case {
    const char* name;
    NotAFile what;
    // EINVAL for what is not a regular file, the too-large code for a regular file beyond the
    // limit.
    int error;
  } cases[] = {{"Fifo", NotAFile::kFifo, EINVAL},
               {"Zero", NotAFile::kZeroLink, EINVAL},
               {"Huge", NotAFile::kSparseHuge, errorCodeFileTooLarge()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writing an ordinary value first creates the key's folders and gives the path, at which the
    // special file then takes its place.
    const std::string path = sandbox().setRegistryValue(kMachine, kIdentity, c.name, "x");
    testsupport::putInPlace(path, c.what);
    std::string value = "unchanged";
    Status status;
    // Opening a FIFO for reading normally waits until someone opens it for writing. The helper
    // reports whether the read came back with no such writer, so a blocking open shows as a
    // failure here.
    ASSERT_TRUE(testsupport::returnsWithoutAWriter(
        path, [&] { status = readText(kMachine, kIdentity, c.name, &value); }));
    EXPECT_FALSE(status);
    EXPECT_EQ(status.code(), c.error);
    EXPECT_EQ(value, "unchanged");
  }
}

// A buffer of 4 bytes holds one UTF-16 unit and the zero: a value file of at most three
// UTF-8 bytes and the newline.
TEST_F(EnvRegistryTest, AValueFileMayHoldExactlyWhatFitsTheBuffer) {
  sandbox().setRegistryValue(kMachine, kIdentity, "AtLimit", "abc");
  sandbox().setRegistryValue(kMachine, kIdentity, "OverLimit", "abcd");
  std::string value;
  // The file holds "abc" and a newline, 4 bytes, and passes; "abcd" makes 5 and is refused. The
  // limit counts bytes of the file, not converted text: three ASCII letters would need three
  // UTF-16 units, more than the one that fits.
  ASSERT_TRUE(readText(kMachine, kIdentity, "AtLimit", &value, 4));
  EXPECT_EQ(value, "abc");
  EXPECT_EQ(readText(kMachine, kIdentity, "OverLimit", &value, 4).code(), errorCodeFileTooLarge());
  EXPECT_EQ(value, "abc");
}

// Digits only, read as decimal: "007" is 7. 4294967295 is the largest 32-bit value and one more is
// refused rather than wrapped. "00000000001" would be 1, but its eleven digits exceed the ten of
// the largest value.
TEST_F(EnvRegistryTest, ADwordIsItsDecimalTextInEitherView) {
  const struct {
    const char* text;
    std::optional<uint32_t> number;  // nullopt: kInvalidArgument
  } cases[] = {{"1", 1u},
               {"007", 7u},
               {"4294967295", 4294967295u},
               {"4294967296", std::nullopt},
               {"-1", std::nullopt},
               {"0x10", std::nullopt},
               {"", std::nullopt},
               {"00000000001", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sandbox().setRegistryValue(kMachine, kIdentity, "Number", c.text);
    // One file serves every view, so the three must agree on the number as well as on the refusal.
    for (RegistryView view :
         {RegistryView::kDefault, RegistryView::k64Bit, RegistryView::k64BitElse32Bit}) {
      RegistryValue value;
      // A marker no case expects, to show that a refused text leaves the number alone.
      value.number = 99;
      const Status status = env_.readRegistryValue(kMachine, kIdentity, "Number", view,
                                                   RegistryValueType::kDword, &value);
      if (!c.number) {
        EXPECT_EQ(status.kind(), ErrorKind::kInvalidArgument);
        EXPECT_EQ(status.code(), EINVAL);
        EXPECT_EQ(value.number, 99u);
        // Goes on to the next view before the lines below, which read c.number and need it to hold
        // a value.
        continue;
      }
      ASSERT_TRUE(status);
      EXPECT_EQ(value.type, RegistryValueType::kDword);
      EXPECT_EQ(value.number, *c.number);
      EXPECT_TRUE(env_.registryKeyExists(kMachine, kIdentity, view));
    }
  }
}

}  // namespace
}  // namespace platform
