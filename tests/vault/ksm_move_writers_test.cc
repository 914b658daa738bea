// Writers and the move to the roaming profile: a handle opened before the file moved
// writes, deletes and reads where the file now is, and writers in several processes lose
// no acknowledged write while the switch is turned on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/env.h"
#include "vault/ksm_api.h"
#include "vault/ksm_lib_ref.h"
#include "vault_fixture.h"

namespace vaulttest {
namespace {

constexpr char kDomain[] = "Mirv";
constexpr char kApp[] = "app";

// The value by the two-call protocol, or "(status N)".
std::string valueOf(KsmLibRef* ref, const std::string& key) {
  uint32_t size = 0;
  KsmResult result = ksm_getValueForKey(ref, kDomain, kApp, key.c_str(), nullptr, &size);
  if (result != kKsmSuccess) return "(status " + std::to_string(result) + ")";
  std::vector<char> buffer(size, 'x');
  char* data = buffer.data();
  result = ksm_getValueForKey(ref, kDomain, kApp, key.c_str(), &data, &size);
  if (result != kKsmSuccess) return "(status " + std::to_string(result) + ")";
  return std::string(buffer.data());
}

// One operation's handle, as the preference store opens it.
std::string valueNow(const std::string& key) {
  KsmLibRef* ref = ksm_createLibRef();
  if (ref == nullptr) return "(no handle)";
  const std::string value = valueOf(ref, key);
  ksm_freeLibRef(&ref);
  return value;
}

bool setNow(const std::string& key, const std::string& value) {
  KsmLibRef* ref = ksm_createLibRef();
  if (ref == nullptr) return false;
  const bool set = ksm_setValueForKey(ref, kDomain, kApp, key.c_str(), value.c_str()) == 0;
  return ksm_freeLibRef(&ref) == 0 && set;
}

class KsmMoveWritersTest : public VaultTest {
 protected:
  std::string roamingVaultPath() { return sandbox().configHome() + "/Varnell/Brume/ksm.db"; }
  bool localIsLink() {
    return platform::env().pathInfo(localVaultPath()).type == platform::PathType::kSymlink;
  }
};

TEST_F(KsmMoveWritersTest, AHandleOpenedBeforeTheMoveWorksOnTheMovedFile) {
  ASSERT_TRUE(setNow("default.gone", "to be deleted"));
  KsmLibRef* before = ksm_createLibRef();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(valueOf(before, "default.gone"), "to be deleted");
  // Another handle, with per-user identity on, moves the file while |before| is open.
  setUserIdentitySwitch("1");
  ASSERT_TRUE(setNow("default.newer", "written after the move"));
  ASSERT_TRUE(localIsLink());
  // The old handle writes, deletes and reads in the roaming file, not in the one moved aside.
  EXPECT_EQ(ksm_setValueForKey(before, kDomain, kApp, "default.late", "late value"), 0);
  EXPECT_EQ(ksm_deleteRecordForFields(before, kDomain, kApp, "default.gone"), 0);
  EXPECT_EQ(valueOf(before, "default.newer"), "written after the move");
  EXPECT_EQ(ksm_freeLibRef(&before), 0);
  EXPECT_EQ(valueNow("default.late"), "late value");
  EXPECT_EQ(valueNow("default.gone"), "(status -8)");
  RawVault roaming(roamingVaultPath());
  EXPECT_NE(roaming.value("ksm_data_v2", kDomain, kApp, "default.late"), std::nullopt);
}

// Writers in several processes, each its own handle per operation, while the switch is
// turned on part way: every write answered "Success" is read back, overwrites included.
TEST_F(KsmMoveWritersTest, WritersInSeveralProcessesLoseNoAnsweredWrite) {
  constexpr int kWriters = 3;
  constexpr int kWrites = 40;
  ASSERT_TRUE(setNow("default.warm", "up"));
  ksm_closeIdleSessions();  // no connection crosses the fork
  int answered[kWriters][2];
  std::vector<pid_t> children;
  for (int c = 0; c < kWriters; ++c) {
    ASSERT_EQ(pipe(answered[c]), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0; i < kWrites; ++i) {
        const std::string value = "v" + std::to_string(i);
        const std::string own = "default.p" + std::to_string(c);
        if (setNow(own + ".k" + std::to_string(i), value) && setNow(own + ".last", value) &&
            write(answered[c][1], &i, sizeof i) != sizeof i) {
          _exit(1);
        }
      }
      _exit(0);
    }
    close(answered[c][1]);
    children.push_back(pid);
  }
  // The switch goes on once the first writer is part way.
  std::vector<std::vector<int>> acked(kWriters);
  int i = 0;
  while (acked[0].size() < kWrites / 4 && read(answered[0][0], &i, sizeof i) == sizeof i) {
    acked[0].push_back(i);
  }
  setUserIdentitySwitch("1");
  for (int c = 0; c < kWriters; ++c) {
    while (read(answered[c][0], &i, sizeof i) == sizeof i) acked[c].push_back(i);
    close(answered[c][0]);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_TRUE(localIsLink());
  int lost = 0;
  for (int c = 0; c < kWriters; ++c) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(acked[c].empty());
    const std::string own = "default.p" + std::to_string(c);
    for (int k : acked[c]) {
      if (valueNow(own + ".k" + std::to_string(k)) != "v" + std::to_string(k)) ++lost;
    }
    if (!acked[c].empty() && valueNow(own + ".last") != "v" + std::to_string(acked[c].back())) {
      ++lost;
    }
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(valueNow("default.warm"), "up");
}

}  // namespace
}  // namespace vaulttest
