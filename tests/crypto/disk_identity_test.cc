// Disk serial numbers (and the shared list they go into) and the user name on fake
// machines.
#include "crypto/disk_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "crypto/user_identity.h"
#include "crypto_test_support.h"

namespace {

using platform::ErrorKind;
using Op = platform::FaultInjectionEnv::Op;
using testsupport::FakeBlockDevice;

// The line of a failed drive listing, with the system's error number for |kind| in hex.
std::string queryFailedLine(ErrorKind kind) {
  char code[16];
  std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(platform::errorCodeFor(kind)));
  return std::string("40 KSM: Query for operating system name failed. Error code = 0x") + code;
}

class DiskIdentityTest : public cryptotest::CryptoTest {
 protected:
  // sda, sdb fixed with serials; sdc fixed without; sdd on USB; loop0 no device.
  void addDisks() {
    machine().addBlockDevice({"sda", "  WD-WCC4N0123456"});
    machine().addBlockDevice({"sdb", std::nullopt, "S3Z9NB0K123"});
    machine().addBlockDevice({"sdc"});
    machine().addBlockDevice({"sdd", "4C530001230119", std::nullopt, /*usb=*/true});
    machine().addBlockDevice({"loop0", "LOOP", std::nullopt, false, /*hasDeviceLink=*/false});
  }
};

TEST_F(DiskIdentityTest, FixedDisksInOrderWithTheirBlanks) {
  addDisks();
  EXPECT_TRUE(getHardDiskSerialNumber(false));
  EXPECT_EQ(diskSerials(), (std::vector<NativeString>{u"  WD-WCC4N0123456", u"S3Z9NB0K123"}));
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(DiskIdentityTest, UsbDisksAppendAfterTheFixedOnes) {
  addDisks();
  ASSERT_TRUE(getHardDiskSerialNumber(false));
  EXPECT_TRUE(getHardDiskSerialNumber(true));
  EXPECT_EQ(diskSerials(),
            (std::vector<NativeString>{u"  WD-WCC4N0123456", u"S3Z9NB0K123", u"4C530001230119"}));
}

TEST_F(DiskIdentityTest, NoSerialOfTheKindIsFalseAndAddsNothing) {
  machine().addBlockDevice({"sda"});  // a drive without any serial
  machine().addBlockDevice({"sdb", "USB-1", std::nullopt, /*usb=*/true});
  EXPECT_FALSE(getHardDiskSerialNumber(false));
  EXPECT_TRUE(diskSerials().empty());
  EXPECT_TRUE(getHardDiskSerialNumber(true));  // the next USB query fills the list
  EXPECT_EQ(diskSerials(), std::vector<NativeString>{u"USB-1"});
}

TEST_F(DiskIdentityTest, FailuresKeepTheListAndSayWhy) {
  addDisks();
  ASSERT_TRUE(getHardDiskSerialNumber(false));
  const std::vector<NativeString> before = diskSerials();

  fault().failOnce(Op::kListBlockDevices, ErrorKind::kIoError);
  EXPECT_FALSE(getHardDiskSerialNumber(true));
  EXPECT_TRUE(log().contains(queryFailedLine(ErrorKind::kIoError)));

  machine().removeSysClass();
  EXPECT_FALSE(getHardDiskSerialNumber(true));
  EXPECT_TRUE(log().contains(
      "40 KSM: Could not connect while getting hdd serial number. Error code = 0x2"));
  EXPECT_EQ(diskSerials(), before);
}

TEST_F(DiskIdentityTest, FillQueriesOnlyAnEmptyList) {
  addDisks();
  EXPECT_TRUE(fillDiskSerialListIfEmpty(true));
  EXPECT_EQ(diskSerials(), std::vector<NativeString>{u"4C530001230119"});
  // Filled by either kind, the list is used as it is.
  EXPECT_TRUE(fillDiskSerialListIfEmpty(false));
  EXPECT_EQ(diskSerials(), std::vector<NativeString>{u"4C530001230119"});
  EXPECT_EQ(fault().callCount(Op::kListBlockDevices), 1);
}

TEST_F(DiskIdentityTest, FillWithoutSerialsLeavesTheListEmpty) {
  machine().addBlockDevice({"sda"});
  EXPECT_FALSE(fillDiskSerialListIfEmpty(false));
  fault().failOnce(Op::kListBlockDevices, ErrorKind::kIoError);
  EXPECT_FALSE(fillDiskSerialListIfEmpty(false));
  EXPECT_TRUE(log().contains(queryFailedLine(ErrorKind::kIoError)));
  EXPECT_TRUE(diskSerials().empty());
}

TEST_F(DiskIdentityTest, FirstCallersAtOnceQueryOnceAndAddNoDuplicates) {
  machine().addBlockDevice({"sda", "FIXED-1"});
  machine().addBlockDevice({"sdb", "FIXED-2"});
  constexpr int kThreads = 8;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    clearDiskSerialListForTesting();
    fault().clear();
    bool filled[kThreads] = {};
    cryptotest::runAtOnce(
        kThreads, [&filled](int thread) { filled[thread] = fillDiskSerialListIfEmpty(false); });
    EXPECT_EQ(std::count(filled, filled + kThreads, true), kThreads);
    EXPECT_EQ(diskSerials(), (std::vector<NativeString>{u"FIXED-1", u"FIXED-2"}));
    EXPECT_EQ(fault().callCount(Op::kListBlockDevices), 1);
  }
}

TEST_F(DiskIdentityTest, TheListIsHandedOutAsACopy) {
  addDisks();
  ASSERT_TRUE(getHardDiskSerialNumber(false));
  std::vector<NativeString> copy = diskSerials();
  const std::vector<NativeString> before = copy;
  copy.clear();
  copy.push_back(u"changed");
  EXPECT_EQ(diskSerials(), before);
  // A copy taken earlier does not see later appends.
  ASSERT_TRUE(getHardDiskSerialNumber(true));
  EXPECT_EQ(diskSerials().size(), before.size() + 1);
  EXPECT_EQ(copy, std::vector<NativeString>{u"changed"});
}

TEST_F(DiskIdentityTest, UserNameOfTheEffectiveUser) {
  user().setUserName("j\xc3\xb6rg");
  NativeString name;
  ASSERT_TRUE(getUserName(name));
  EXPECT_EQ(name, u"j\u00f6rg");
}

TEST_F(DiskIdentityTest, UserNameFailureIsLoggedWithTheSystemCode) {
  fault().failOnce(Op::kUserName, ErrorKind::kAccessDenied);
  NativeString name = u"untouched";
  EXPECT_FALSE(getUserName(name));
  EXPECT_EQ(name, u"untouched");
  EXPECT_EQ(log().lines(), std::vector<std::string>{
                               "40 KSM:  Failed in getting user name error:" +
                               std::to_string(platform::errorCodeFor(ErrorKind::kAccessDenied))});
}

TEST(RealUserNameTest, TheBackendKnowsWhoRunsTheTests) {
  NativeString name;
  ASSERT_TRUE(getUserName(name));
  EXPECT_FALSE(name.empty());
}

}  // namespace
