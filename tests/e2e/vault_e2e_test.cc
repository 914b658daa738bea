// Encrypted values through the built library and through prefs-host, as a host keeps
// them: side by side with plain values, across processes, on a machine whose identity
// changes, and with several processes writing one vault file at once (a writer killed
// mid-write: vault_killed_writer_e2e_test.cc).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/env.h"
#include "support/child_processes.h"
#include "support/crypto_reference.h"
#include "vault_e2e.h"

namespace e2e {
namespace {

// The stored text of the global value |key| of "app" in the vault file at |path|.
std::string sqliteValue(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM ksm_data_v2 WHERE key=?", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return value;
}

// The extension's own log (UTF-16LE) as UTF-8.
std::string logFileText(const testsupport::Sandbox& sandbox) {
  const std::string bytes = sandbox.readFile("tmp/Quillane/Pexa/Korrin.log");
  Text text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return utf8(text);
}

TEST_F(VaultE2eTest, EncryptedAndPlainValuesLiveSideBySide) {
  EXPECT_EQ(setEncrypted(u"k", u"s\u00e9cret &amp; &lt;more&gt;"), u"Success");
  EXPECT_EQ(ask(u"SetValue",
                u"<appID>app</appID><key>k</key><value>plain</value>"
                u"<global>true</global>"),
            u"Success");
  EXPECT_EQ(getEncrypted(u"k"), u"s\u00e9cret & <more>");
  EXPECT_EQ(ask(u"GetValue", u"<appID>app</appID><key>k</key><global>true</global>"), u"plain");
  // The secret is in the vault, not in the document.
  const std::string document = sandbox().readFile("data/Varnell/Brume/app.default.prefs");
  EXPECT_EQ(document.find("cret"), std::string::npos);
  EXPECT_TRUE(sandbox().exists("data/Varnell/Brume/ksm.db"));

  EXPECT_EQ(ask(u"ClearValue",
                u"<appID>app</appID><key>k</key><encrypted>true</encrypted>"
                u"<global>true</global>"),
            u"Success");
  EXPECT_EQ(getEncrypted(u"k"), u"dflt");
  EXPECT_EQ(ask(u"GetValue", u"<appID>app</appID><key>k</key><global>true</global>"), u"plain");
}

TEST_F(VaultE2eTest, AnotherProcessReadsTheValueUntilTheMachineChanges) {
  EXPECT_EQ(setEncrypted(u"token", u"t-123"), u"Success");
  HostRun run = host({"get", "app", "token", "--encrypted", "--global", "--default", "gone"});
  EXPECT_EQ(run.out, "t-123\n") << run.err;

  // Another network adapter address: another machine signature, so another key.
  const std::string address = "sysroot/sys/class/net/eth0/address";
  sandbox().writeFile(address, "52:54:00:ab:cd:ef\n");
  run = host({"get", "app", "token", "--encrypted", "--global", "--default", "gone"});
  EXPECT_EQ(run.out, "gone\n") << run.err;

  // The adapter back as it was: the value opens again, nothing was thrown away.
  sandbox().writeFile(address, "52:54:00:12:34:56\n");
  run = host({"get", "app", "token", "--encrypted", "--global", "--default", "gone"});
  EXPECT_EQ(run.out, "t-123\n") << run.err;
}

TEST_F(VaultE2eTest, PrefsHostKeepsEncryptedValuesInOneShell) {
  const HostRun run = runPrefsHost(sandbox(), {"--log-level", "70", "shell"},
                                   "set app k secret --encrypted --global\n"
                                   "set app k plain --global\n"
                                   "get app k --encrypted --global\n"
                                   "get app k --global\n"
                                   "clear app k --encrypted --global\n"
                                   "get app k --encrypted --global --default none\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Success\nSuccess\nsecret\nplain\nSuccess\nnone\n");
}

TEST_F(VaultE2eTest, AVaultThatCannotBeMadeAnswersDefaultsAndFailures) {
  // A file where the vault's folder would go: the folder cannot be made.
  sandbox().writeFile("data/Varnell/Brume/ksm.db/x", "");
  EXPECT_EQ(setEncrypted(u"k", u"v"), u"Failure");
  EXPECT_EQ(getEncrypted(u"k"), u"dflt");
  EXPECT_EQ(ask(u"SetValue",
                u"<appID>app</appID><key>k</key><value>plain</value>"
                u"<global>true</global>"),
            u"Success");
}

// A link at the vault's name that the vault's move did not make is never followed: writes
// answer "Failure", reads the default, and the file behind the link keeps its bytes.
TEST_F(VaultE2eTest, ALinkAtTheVaultsNameIsNotFollowed) {
  sandbox().writeFile("notes.txt", "my notes");
  sandbox().makeSymlink(sandbox().path("notes.txt"), "data/Varnell/Brume/ksm.db");
  EXPECT_EQ(setEncrypted(u"k", u"v"), u"Failure");
  EXPECT_EQ(getEncrypted(u"k"), u"dflt");
  // A process of its own, so that its log is this sandbox's.
  const HostRun run = runPrefsHost(sandbox(), {"--log-level", "70", "shell"},
                                   "set app k v --encrypted --global\n"
                                   "get app k --encrypted --global --default none\n");
  EXPECT_EQ(run.out, "Failure\nnone\n") << run.err;
  EXPECT_EQ(sandbox().readFile("notes.txt"), "my notes");
  EXPECT_NE(
      logFileText(sandbox()).find("is a link to " + sandbox().path("notes.txt") +
                                  ", which is not the roaming ksm.db: the link is not followed"),
      std::string::npos);
}

// Several processes with several threads each write distinct keys into one vault at
// once; every write answered "Success" is there afterwards.
TEST_F(VaultE2eTest, FourProcessesOfEightThreadsLoseNoWrite) {
  constexpr int kProcesses = 4, kThreads = 8, kKeysPerThread = 4;
  EXPECT_EQ(setEncrypted(u"warm", u"up"), u"Success");  // the file exists before the race
  auto nameOf = [](int p, int t, int k) {
    return utf16("p" + std::to_string(p) + "t" + std::to_string(t) + "k" + std::to_string(k));
  };
  EXPECT_TRUE(testsupport::runInProcessesOfThreads(kProcesses, kThreads, [&nameOf](int p, int t) {
    bool passed = true;
    for (int k = 0; k < kKeysPerThread; ++k) {
      const Text name = nameOf(p, t, k);
      if (setEncrypted(name, name + u"-value") != u"Success" ||
          getEncrypted(name) != name + u"-value") {
        passed = false;
      }
    }
    return passed;
  }));
  for (int p = 0; p < kProcesses; ++p) {
    for (int t = 0; t < kThreads; ++t) {
      for (int k = 0; k < kKeysPerThread; ++k) {
        EXPECT_EQ(getEncrypted(nameOf(p, t, k)), nameOf(p, t, k) + u"-value");
      }
    }
  }
}

// The vault's lines reach the extension's log under "KSM"; no line holds a value or its
// stored form.
TEST_F(VaultE2eTest, TheLogNeverHoldsAValueOrItsCipherText) {
  sandbox().writeFile("tmp/Korrin.trace", "");  // every line, TRACE included
  const std::string secret = "Zq7-unique-secret-4711";
  // A process of its own, so that its log is this sandbox's.
  const HostRun run = runPrefsHost(sandbox(), {"--log-level", "70", "shell"},
                                   "set app pw " + secret +
                                       " --encrypted --global\n"
                                       "get app pw --encrypted --global\n"
                                       "get app missing --encrypted --global\n");
  EXPECT_EQ(run.out, "Success\n" + secret + "\n\n") << run.err;
  const std::string stored =
      sqliteValue(sandbox().dataHome() + "/Varnell/Brume/ksm.db", "default.pw");
  ASSERT_EQ(stored.size(), 64u);
  const std::string log = logFileText(sandbox());
  EXPECT_NE(log.find("| KSM | KSM |"), std::string::npos);
  EXPECT_NE(log.find("Successfully updated ksm.db"), std::string::npos);
  EXPECT_EQ(log.find(secret), std::string::npos);
  EXPECT_EQ(log.find(stored.substr(0, 16)), std::string::npos);
}

// The stored form through every layer: a value a host sets is the AES text, under the key
// of this machine's signature with the user name and the machine's derivation settings,
// that the reference computation gives.
class VaultKnownAnswerE2eTest : public testsupport::SandboxTest {
 protected:
  VaultKnownAnswerE2eTest() {
    // The machine whose signature the machine signature tests pin.
    machine_.addPciNetDevice({"0000:00:03.0", 0x10ec, 0x8168, 0x1043, 0x8677, 0x15});
    machine_.addNetInterface({"enp0s3", "0000:00:03.0", "52:54:00:12:34:56"});
    machine_.setDmi("BOARD-42", "SYS-42");
    machine_.setCpuInfo("Example(R) CPU X9 @ 3.10GHz");
    machine_.addBlockDevice({"sda", "WD-FIXED-0001"});
    const std::string key = "SOFTWARE\\Varnell\\Brume\\Vault";
    sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", key, "KeyDerivationText", kDerivation);
    sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", key, "DefaultKeyNumber", "2147483647");
    sandbox().setRegistryValue("HKEY_LOCAL_MACHINE", key, "IvCharacter", std::string(1, kIv));
  }
  static constexpr char kDerivation[] = "abcdefghijklmnopqrstuvwx";
  static constexpr char kIv = '7';
  testsupport::FakeMachine machine_{sandbox().sysroot()};
};

TEST_F(VaultKnownAnswerE2eTest, TheStoredValueIsTheReferenceCipherText) {
  const HostRun set = runPrefsHost(sandbox(), {"--log-level", "70", "set", "app", "k",
                                               "known answer", "--encrypted", "--global"});
  ASSERT_EQ(set.out, "Success\n") << set.err;
  std::string user;
  ASSERT_TRUE(platform::env().userName(&user).ok());
  const std::string key2 =
      testsupport::referenceUserKey("80007GuAyJnoWcymNRAmlNaJwSMyjBIE", user, kDerivation, kIv);
  const std::string stored =
      sqliteValue(sandbox().dataHome() + "/Varnell/Brume/ksm.db", "default.k");
  EXPECT_EQ(stored,
            testsupport::toHexUpper(testsupport::referenceAesCbc(key2, "known answer", kIv)));
  // Another process reads it back.
  const HostRun get =
      runPrefsHost(sandbox(), {"--log-level", "70", "get", "app", "k", "--encrypted", "--global"});
  EXPECT_EQ(get.out, "known answer\n") << get.err;
}

}  // namespace
}  // namespace e2e
