// Locations, the system root and the OS facts of the POSIX Env.
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <set>

#include "platform/env.h"
#include "platform/posix/os_release_posix.h"
#include "support/other_user.h"
#include "support/sandbox.h"

namespace platform {
namespace {

using testsupport::SandboxTest;

// Asks the default Env about its surroundings (folders, system root, OS name, language, user,
// process, clock, random bytes) and compares the answers with known values. The tests steer env_
// from outside: they change environment variables or files in the sandbox and then ask again.
// Several loops expect a new answer from the same Env after such a change, so a location kept from
// an earlier call would fail them. The user name is the exception: it may be kept, but only for
// the user it was read for.
class EnvLocationsTest : public SandboxTest {
 protected:
  // A reference to an Env the fixture does not own, so whatever that object remembers can carry
  // over from one test to the next.
  Env& env_ = defaultEnv();
};

// Nothing is set here: the fixture's sandbox has already pointed the variables at its own folders.
// Local data follows the data home and roaming data the configuration home.
TEST_F(EnvLocationsTest, SandboxVariablesAreFollowed) {
  EXPECT_EQ(env_.homeFolder(), sandbox().home());
  EXPECT_EQ(env_.localAppDataFolder(), sandbox().dataHome());
  EXPECT_EQ(env_.roamingAppDataFolder(), sandbox().configHome());
  EXPECT_EQ(env_.tempFolder(), sandbox().tempFolder());
  EXPECT_EQ(env_.sysroot(), sandbox().sysroot());
}

// Unset, empty and relative values count alike as no answer. With XDG_DATA_HOME="relative" the
// result is the home folder plus "/.local/share", not a path that depends on the working
// directory.
TEST_F(EnvLocationsTest, UserFoldersFallBackOnHome) {
  struct Case {
    const char* variable;
    const char* value;  // nullptr: unset
  } cases[] = {{"XDG_DATA_HOME", nullptr},
               {"XDG_DATA_HOME", ""},
               {"XDG_DATA_HOME", "relative"},
               {"XDG_CONFIG_HOME", nullptr},
               {"XDG_CONFIG_HOME", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + (c.value ? c.value : "(unset)"));
    // A fresh sandbox for each pass keeps one case's variable out of the next. While it lives, its
    // home is the one expected, hence inner.home() below and not sandbox().home().
    testsupport::Sandbox inner;
    if (c.value) {
      inner.setEnv(c.variable, c.value);
    } else {
      inner.unsetEnv(c.variable);
    }
    // Wrapped in std::string because == on two const char* would compare addresses, not text.
    if (std::string(c.variable) == "XDG_DATA_HOME") {
      EXPECT_EQ(env_.localAppDataFolder(), inner.home() + "/.local/share");
    } else {
      EXPECT_EQ(env_.roamingAppDataFolder(), inner.home() + "/.config");
    }
  }
}

// Callers can append a file name directly: "/var/tmp" gains a slash and "/var/tmp/" does not get a
// second one. A relative TMPDIR is passed over for "/tmp/", even though it ends in a slash.
TEST_F(EnvLocationsTest, TempFolderKeepsOneFinalSlash) {
  struct Case {
    const char* tmpdir;  // nullptr: unset
    const char* expected;
  } cases[] = {
      {nullptr, "/tmp/"},         {"", "/tmp/"},          {"/var/tmp", "/var/tmp/"},
      {"/var/tmp/", "/var/tmp/"}, {"relative/", "/tmp/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir ? c.tmpdir : "(unset)");
    if (c.tmpdir) {
      sandbox().setEnv("TMPDIR", c.tmpdir);
    } else {
      sandbox().unsetEnv("TMPDIR");
    }
    EXPECT_EQ(env_.tempFolder(), c.expected);
  }
}

// The opposite rule to the temporary folder's. "/" becomes "", so that root + "/etc/x" has one
// slash whether the root is "/" or "/srv/root/".
TEST_F(EnvLocationsTest, SystemRootWithoutFinalSlash) {
  struct Case {
    const char* value;  // nullptr: unset
    const char* expected;
  } cases[] = {
      {nullptr, ""}, {"", ""}, {"/", ""}, {"/srv/root/", "/srv/root"}, {"/srv/root", "/srv/root"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) {
      sandbox().setEnv("BRUME_SYSROOT", c.value);
    } else {
      sandbox().unsetEnv("BRUME_SYSROOT");
    }
    EXPECT_EQ(env_.sysroot(), c.expected);
  }
}

TEST_F(EnvLocationsTest, OsNameIsReadFromOsReleaseUnderTheSystemRoot) {
  // A marker text: if it is still there after a failed call, the output was not written.
  std::string name = "untouched";
  EXPECT_EQ(env_.osName(&name).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(name, "untouched");
  // With nothing under etc yet, the file in usr/lib answers.
  sandbox().writeFile("sysroot/usr/lib/os-release", "NAME=Fallback\n");
  ASSERT_TRUE(env_.osName(&name));
  EXPECT_EQ(name, "Fallback");
  // Now both files exist and the one in etc wins. Having no PRETTY_NAME, it gives NAME without its
  // quotes; the comment, the single-quoted value, the blank line and the line without "=" do not
  // stop the reading.
  sandbox().writeFile("sysroot/etc/os-release",
                      "# comment\nNAME=\"Debian GNU/Linux\"\nVERSION_ID='12'\nID=debian\n\n"
                      "broken line\n");
  ASSERT_TRUE(env_.osName(&name));
  EXPECT_EQ(name, "Debian GNU/Linux");
  // PRETTY_NAME beats NAME although it comes later. In the file its inner quotes are escaped with
  // backslashes, which the result no longer has.
  sandbox().writeFile("sysroot/etc/os-release",
                      "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Say \\\"hi\\\"\"\n");
  ASSERT_TRUE(env_.osName(&name));
  EXPECT_EQ(name, "Say \"hi\"");
  // The first file that can be read decides, even without a name in it.
  sandbox().writeFile("sysroot/etc/os-release", "ID=debian\nPRETTY_NAME=\n");
  name = "untouched";
  // The file in usr/lib still holds NAME=Fallback, yet it is not asked.
  EXPECT_EQ(env_.osName(&name).kind(), ErrorKind::kNotFound);
  EXPECT_EQ(name, "untouched");
}

// LC_ALL goes before LC_MESSAGES, and that before LANG. Encoding and modifier are cut off and the
// case is normalised: "It_it" gives "it" and "IT". "C" and "POSIX" are answers too, with both
// parts empty: LC_ALL=POSIX does not fall through to LANG=de_DE.
TEST_F(EnvLocationsTest, TheInterfaceLanguageIsThatOfTheMessagesLocale) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
    const char* region;
  } cases[] = {
      {nullptr, nullptr, "de_CH.UTF-8@euro", "de", "CH"},
      {nullptr, "It_it", "de_DE", "it", "IT"},
      {"ja_JP.UTF-8", "it_IT", "de_DE", "ja", "JP"},
      {"", nullptr, "pt", "pt", ""},  // empty counts as unset
      {nullptr, nullptr, "C.UTF-8", "", ""},
      {"POSIX", nullptr, "de_DE", "", ""},
      {nullptr, nullptr, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang ? c.lang : "-"));
    const std::pair<const char*, const char*> variables[] = {
        {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
    // Each pass sets or unsets all three variables, so none is left over from the case before.
    for (const auto& [name, value] : variables) {
      if (value) {
        sandbox().setEnv(name, value);
      } else {
        sandbox().unsetEnv(name);
      }
    }
    const UiLanguage ui = env_.uiLanguage();
    EXPECT_EQ(ui.language, c.language);
    EXPECT_EQ(ui.region, c.region);
  }
}

// The user's name is kept once read, but only for the user it was read for: a process that
// becomes another user is answered that user's name, and the first user's again after.
TEST_F(EnvLocationsTest, TheUserNameIsThatOfTheEffectiveUser) {
  std::string first;
  ASSERT_TRUE(env_.userName(&first));
  // The number tells failures apart: 0 for another, non-empty name, 1 for an empty name or the
  // first user's, 2 when the name could not be read.
  const int other = testsupport::runAsOtherUser([&] {
    std::string name;
    if (!env_.userName(&name)) return 2;
    return !name.empty() && name != first ? 0 : 1;
  });
  EXPECT_EQ(other, 0);
  std::string again;
  ASSERT_TRUE(env_.userName(&again));
  EXPECT_EQ(again, first);
}

TEST_F(EnvLocationsTest, ProcessAndUserFacts) {
  std::string exe;
  ASSERT_TRUE(env_.executablePath(&exe));
  // Only a part of the path is compared, since the folder the test binary is built in varies.
  EXPECT_NE(exe.find("platform_test"), std::string::npos);
  std::string name;
  ASSERT_TRUE(env_.userName(&name));
  EXPECT_FALSE(name.empty());
  // The effective user, not the real one; the two differ once a process has switched users.
  EXPECT_EQ(env_.userId(), static_cast<uint32_t>(geteuid()));
  EXPECT_EQ(env_.processId(), static_cast<uint32_t>(getpid()));
  EXPECT_NE(env_.threadId(), 0u);

  // The OS facts are the kernel's own report.
  struct utsname kernel;
  ASSERT_EQ(::uname(&kernel), 0);
  const OsFacts facts = env_.osFacts();
  EXPECT_TRUE(facts.bitness == 32 || facts.bitness == 64);
  // Copied into a std::string so that the comparisons below are by text. Machines other than the
  // two named get only the general check of 32 or 64 bits.
  const std::string machine = kernel.machine;
  if (machine == "x86_64") {
    EXPECT_EQ(facts.bitness, 64);
    EXPECT_EQ(facts.architecture, 1);
  } else if (machine == "aarch64") {
    EXPECT_EQ(facts.architecture, 2);
  }
  const std::string release = kernel.release;
  // Takes the text before the first dot: a release of "5.15.0" gives "5", to match a majorVersion
  // of 5.
  EXPECT_EQ(release.substr(0, release.find('.')), std::to_string(facts.majorVersion));
  EXPECT_EQ(facts.servicePack, 0u);
}

TEST_F(EnvLocationsTest, TimeAndRandomness) {
  sandbox().setEnv("TZ", "UTC");
  // The C library takes up a changed TZ here; without this call a conversion could still use the
  // earlier zone.
  tzset();
  // 2021-06-25 20:54:58.123 UTC
  const int64_t micros = 1624654498123456;
  // 1624654498123456 microseconds are 1624654498 whole seconds and 123456 microseconds, of which
  // 123 full milliseconds remain.
  LocalTime local = env_.localTime(micros);
  EXPECT_EQ(local.year, 2021);
  EXPECT_EQ(local.month, 6);
  EXPECT_EQ(local.day, 25);
  EXPECT_EQ(local.hour, 20);
  EXPECT_EQ(local.minute, 54);
  EXPECT_EQ(local.second, 58);
  EXPECT_EQ(local.millisecond, 123);
  EXPECT_EQ(env_.formatLocalTime(micros, "%Y-%m-%d %H:%M:%S"), "2021-06-25 20:54:58");
  // strftime returns 0 both for an empty result and for a buffer that is too small, so an empty
  // format is a case of its own.
  EXPECT_EQ(env_.formatLocalTime(micros, ""), "");

  EXPECT_GT(env_.nowMicros(), micros);
  const int64_t before = env_.monotonicMillis();
  env_.sleepMillis(5);
  // Only a lower bound, because a busy machine may wake the thread much later.
  EXPECT_GE(env_.monotonicMillis() - before, 5);

  std::set<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    std::string bytes(16, '\0');
    env_.randomBytes(&bytes[0], bytes.size());
    seen.insert(bytes);
  }
  // The set drops duplicates, so four entries mean that no two of the 16-byte blocks were equal.
  EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
}  // namespace platform
