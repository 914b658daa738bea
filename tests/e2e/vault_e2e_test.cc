// Encrypted values through the built library and through prefs-host, as a host keeps
// them: side by side with plain values, across processes, on a machine whose identity
// changes, and with several processes writing one vault file at once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "extension_library.h"
#include "host_process.h"
#include "support/fake_machine.h"

namespace e2e {
namespace {

Text body(const Text& inner) { return u"<tavprefs>" + inner + u"</tavprefs>"; }
Text ask(const Text& name, const Text& inner) {
  Answer answer;
  send(name, body(inner), answer);
  return answer.value();
}
Text setEncrypted(const Text& key, const Text& value) {
  return ask(u"SetValue", u"<appID>app</appID><key>" + key + u"</key><value>" + value +
                              u"</value><encrypted>true</encrypted><global>true</global>");
}
Text getEncrypted(const Text& key) {
  return ask(u"GetValue", u"<appID>app</appID><key>" + key +
                              u"</key><default>dflt</default><encrypted>true</encrypted>"
                              u"<global>true</global>");
}

// A machine with one network adapter, firmware serials, a processor and one fixed disk.
void buildMachine(testsupport::FakeMachine& machine) {
  machine.addPciNetDevice({"0000:00:03.0"});
  machine.addNetInterface({"eth0", "0000:00:03.0", "52:54:00:12:34:56"});
  machine.setDmi("BOARD-1", "SYSTEM-1");
  machine.setCpuInfo("Example CPU @ 2.00GHz");
  machine.addBlockDevice({"sda", "WD-1234"});
}

class VaultE2eTest : public ExtensionTest {
 protected:
  void SetUp() override {
    buildMachine(machine_);
    ExtensionTest::SetUp();
    sandbox().makeDirectories("data/Varnell/Brume");
  }
  HostRun host(std::vector<std::string> args) {
    args.insert(args.begin(), {"--log-level", "70"});
    return runPrefsHost(sandbox(), args);
  }
  testsupport::FakeMachine machine_{sandbox().sysroot()};
};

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

// Several processes with several threads each write distinct keys into one vault at
// once; every write answered "Success" is there afterwards.
TEST_F(VaultE2eTest, FourProcessesOfEightThreadsLoseNoWrite) {
  constexpr int kProcesses = 4, kThreads = 8, kKeysPerThread = 4;
  EXPECT_EQ(setEncrypted(u"warm", u"up"), u"Success");  // the file exists before the race
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::atomic<int> failures{0};
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&failures, p, t] {
          for (int k = 0; k < kKeysPerThread; ++k) {
            const Text name =
                utf16("p" + std::to_string(p) + "t" + std::to_string(t) + "k" + std::to_string(k));
            if (setEncrypted(name, name + u"-value") != u"Success" ||
                getEncrypted(name) != name + u"-value") {
              ++failures;
            }
          }
        });
      }
      for (std::thread& thread : threads) thread.join();
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < kProcesses; ++p) {
    for (int t = 0; t < kThreads; ++t) {
      for (int k = 0; k < kKeysPerThread; ++k) {
        const Text name =
            utf16("p" + std::to_string(p) + "t" + std::to_string(t) + "k" + std::to_string(k));
        EXPECT_EQ(getEncrypted(name), name + u"-value");
      }
    }
  }
}

}  // namespace
}  // namespace e2e
