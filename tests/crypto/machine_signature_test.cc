// The machine signature on fake machines. Each case names the fact texts the signature
// must be built from; the expected signature is composed from them with the reference
// digest and base64 of the test support, independent of the code under test.
#include "crypto/machine_signature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "crypto/crypt_engine.h"
#include "crypto/md5_word_swapped.h"
#include "crypto_test_support.h"

namespace {

using cryptotest::referenceField;
using testsupport::FakeMachine;
using testsupport::FakeNetInterface;
using testsupport::FakePciDevice;

constexpr const char* kRealtekId = "VEN_10EC&DEV_8168&SUBSYS_86771043&REV_15";
constexpr const char* kIntelId = "VEN_8086&DEV_100E&SUBSYS_001E8086&REV_02";
const FakePciDevice kRealtek{"0000:00:03.0", 0x10ec, 0x8168, 0x1043, 0x8677, 0x15};
const FakePciDevice kIntel{"0000:00:19.0", 0x8086, 0x100e, 0x8086, 0x001e, 0x02};

std::string signatureOf(const std::string& mac, const std::string& id, const std::string& board,
                        const std::string& bios, const std::string& cpu) {
  return "8000" + referenceField(mac).substr(0, 8) + referenceField(id).substr(0, 4) +
         referenceField(board).substr(0, 4) + referenceField(bios).substr(0, 8) +
         referenceField(cpu).substr(0, 4);
}

std::string generate() {
  char buffer[kMachineSignatureBufferSize];
  std::fill(buffer, buffer + sizeof buffer, 'X');
  EXPECT_TRUE(GenerateMachineSignature(buffer));
  EXPECT_EQ(buffer[kMachineSignatureLength], '\0');
  return std::string(buffer, kMachineSignatureLength);
}

FakePciDevice at(FakePciDevice device, const std::string& slot, bool enabled = true) {
  device.slot = slot;
  device.enabled = enabled;
  return device;
}

using MachineSignatureTest = cryptotest::CryptoTest;

TEST(Md5WordSwappedTest, CheckValue) {
  EXPECT_EQ(cryptotest::toHexUpper(md5WordSwapped("abc")), "142D0F234A271AA946ED858FF3A7AF3E");
  EXPECT_EQ(signatureFieldText("abc"), "FC0PI0onGqlG7YWP86evPg==");
}

// Messages around the padding boundaries: 55 bytes still take the bit count in their own
// block, 56 and 63 push it into a second one, 64 fill a block, 119 end one byte short of
// the second block's bit count. Digests computed once by a separate implementation
// (a short script, not this code nor the cryptography library).
TEST(Md5WordSwappedTest, PaddingAndBitCountArePinned) {
  const std::pair<size_t, const char*> cases[] = {
      {0, "227B7F48D21283F63BC9BBC15B44EA1A"},   {55, "BB311DDA33106D3E6A820BCA2677DD3A"},
      {56, "021D26786ADCF410A84CEB391212F608"},  {63, "69186330178FF00F7AD33FB215E7C75F"},
      {64, "D493678C9E783369A6FAC0FEC971DAF8"},  {119, "5BED476741B1AA5D9E6E3E5234035005"},
      {120, "4E9BED6E0C533C5984AA50DF41790C26"},
  };
  for (const auto& [length, digest] : cases) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + i % 26));
    EXPECT_EQ(cryptotest::toHexUpper(md5WordSwapped(text)), digest) << length;
    EXPECT_EQ(cryptotest::toHexUpper(cryptotest::referenceMd5WordSwapped(text)), digest)
        << "reference, " << length;
  }
}

TEST(Md5WordSwappedTest, MatchesTheReferenceAcrossPaddingBoundaries) {
  std::string text;
  for (size_t length = 0; length <= 130; ++length) {
    EXPECT_EQ(md5WordSwapped(text), cryptotest::referenceMd5WordSwapped(text)) << length;
    text.push_back(static_cast<char>('a' + length % 26 + (length % 7 == 0 ? 0x80 : 0)));
  }
}

TEST_F(MachineSignatureTest, HardwareSignatureIsPinned) {
  machine().addPciNetDevice(kRealtek);
  machine().addNetInterface({"enp0s3", "0000:00:03.0", "52:54:00:12:34:56"});
  machine().setDmi("BOARD-42", "SYS-42");
  machine().setCpuInfo("Example(R) CPU X9 @ 3.10GHz");
  // Computed once by an independent script of the same composition.
  EXPECT_EQ(generate(), "80007GuAyJnoWcymNRAmlNaJwSMyjBIE");
  // The vault's key2 on this machine for the user "alice"; it ends in two zero bytes.
  std::string key;
  ASSERT_TRUE(CryptEngine().generateMachineSignatureKey(key, false));
  EXPECT_EQ(cryptotest::toHexUpper(key),
            "7473040874760073050707760578060376030476067D0771057B0B7973050000");
}

struct SignatureCase {
  const char* name;
  std::function<void(FakeMachine&)> build;
  const char* mac;
  const char* id;
  const char* board = "BOARD-1";
  const char* bios = "SYS-1";
  const char* cpu = "Example CPU";
};

void standardDmiAndCpu(FakeMachine& m) {
  m.setDmi("BOARD-1", "SYS-1");
  m.setCpuInfo("Example CPU");
}

const SignatureCase kCases[] = {
    {"no network device", [](FakeMachine&) {}, "none", "none"},
    {"interface of the chosen adapter",
     [](FakeMachine& m) {
       m.addPciNetDevice(kRealtek);
       m.addNetInterface({"eth0", "0000:00:03.0", "52:54:00:AB:cd:01"});
     },
     "525400abcd01", kRealtekId},
    {"smaller bus wins, then smaller address",
     [](FakeMachine& m) {
       m.addPciNetDevice(at(kRealtek, "0000:01:00.0"));
       m.addPciNetDevice(at(kIntel, "0000:00:19.0"));
       m.addPciNetDevice(at(kRealtek, "0000:00:1c.0"));
       m.addNetInterface({"eth0", "0000:01:00.0", "00:00:00:00:00:01"});
       m.addNetInterface({"eth1", "0000:00:19.0", "00:00:00:00:00:02"});
       m.addNetInterface({"eth2", "0000:00:1c.0", "00:00:00:00:00:03"});
     },
     "000000000002", kIntelId},
    // The slot names of one domain sort by bus and address already; across domains the
    // enumeration order differs from the bus and address order.
    {"smaller bus wins over an earlier enumerated device",
     [](FakeMachine& m) {
       m.addPciNetDevice(at(kRealtek, "0000:01:00.0"));
       m.addPciNetDevice(at(kIntel, "0001:00:1f.0"));
       m.addNetInterface({"eth0", "0000:01:00.0", "00:00:00:00:00:01"});
       m.addNetInterface({"eth1", "0001:00:1f.0", "00:00:00:00:00:02"});
     },
     "000000000002", kIntelId},
    {"smaller address wins over an earlier enumerated device",
     [](FakeMachine& m) {
       m.addPciNetDevice(at(kRealtek, "0000:00:1c.1"));
       m.addPciNetDevice(at(kIntel, "0001:00:1c.0"));
       m.addNetInterface({"eth0", "0000:00:1c.1", "00:00:00:00:00:01"});
       m.addNetInterface({"eth1", "0001:00:1c.0", "00:00:00:00:00:02"});
     },
     "000000000002", kIntelId},
    {"full tie: first enumerated",
     [](FakeMachine& m) {
       m.addPciNetDevice(at(kIntel, "0001:00:03.0"));
       m.addPciNetDevice(at(kRealtek, "0000:00:03.0"));
       m.addNetInterface({"eth0", "0001:00:03.0", "00:00:00:00:00:01"});
       m.addNetInterface({"eth1", "0000:00:03.0", "00:00:00:00:00:02"});
     },
     "000000000002", kRealtekId},
    {"equal descriptions: MAC by instance ID",
     [](FakeMachine& m) {
       m.addPciNetDevice(at(kIntel, "0000:00:05.0"));
       m.addPciNetDevice(at(kIntel, "0000:00:04.0"));
       m.addNetInterface({"eth0", "0000:00:05.0", "00:00:00:00:00:05"});
       m.addNetInterface({"eth1", "0000:00:04.0", "00:00:00:00:00:04"});
     },
     "000000000004", kIntelId},
    {"equal descriptions, chosen disabled: no MAC of a disabled adapter",
     [](FakeMachine& m) {
       m.addPciNetDevice(at(kIntel, "0000:00:04.0", /*enabled=*/false));
       m.addPciNetDevice(at(kIntel, "0000:00:05.0"));
       m.addNetInterface({"eth0", "0000:00:04.0", "00:00:00:00:00:04"});
       m.addNetInterface({"eth1", "0000:00:05.0", "00:00:00:00:00:05"});
     },
     "disabled", kIntelId},
    {"disabled adapter whose interface is listed",
     [](FakeMachine& m) {
       m.addPciNetDevice(at(kIntel, "0000:00:04.0", /*enabled=*/false));
       m.addNetInterface({"eth0", "0000:00:04.0", "00:00:00:00:00:04"});
     },
     "000000000004", kIntelId},
    {"disabled adapter without interface",
     [](FakeMachine& m) { m.addPciNetDevice(at(kIntel, "0000:00:04.0", false)); }, "disabled",
     kIntelId},
    {"adapter without interface",
     [](FakeMachine& m) {
       m.addPciNetDevice(kIntel);
       m.addNetInterface({"docker0", "", "02:42:ac:11:00:01"});
       m.addPciNetDevice(at(kRealtek, "0000:02:00.0"));
       m.addNetInterface({"eth1", "0000:02:00.0", "00:00:00:00:00:09"});
     },
     "empty", kIntelId},
    {"virtio NIC below its PCI device, interface down",
     [](FakeMachine& m) {
       m.addPciNetDevice({"0000:00:03.0", 0x1af4, 0x1041, 0x1af4, 0x1100, 0x01});
       FakeNetInterface nic{"ens3", "0000:00:03.0", "02:fc:00:00:00:01"};
       nic.virtioBelowPci = true;
       nic.up = false;
       m.addNetInterface(nic);
     },
     "02fc00000001", "VEN_1AF4&DEV_1041&SUBSYS_11001AF4&REV_01"},
    {"BIOS serial of one blank, empty board serial", [](FakeMachine& m) { m.setDmi("", " "); },
     "none", "none", "empty", "empty"},
    {"serials keep their other blanks", [](FakeMachine& m) { m.setDmi("  ", " SYS 1 "); }, "none",
     "none", "  ", " SYS 1 "},
    {"processor name without leading blanks",
     [](FakeMachine& m) { m.setCpuInfo("     Spaced CPU  "); }, "none", "none", "BOARD-1", "SYS-1",
     "Spaced CPU  "},
    {"blank processor name", [](FakeMachine& m) { m.setCpuInfo("   "); }, "none", "none", "BOARD-1",
     "SYS-1", "empty"},
};

TEST_F(MachineSignatureTest, ComposedFromTheMachineFacts) {
  for (const SignatureCase& c : kCases) {
    SCOPED_TRACE(c.name);
    testsupport::Sandbox fresh;  // its own machine for each case
    FakeMachine m(fresh.sysroot());
    standardDmiAndCpu(m);
    c.build(m);
    EXPECT_EQ(generate(), signatureOf(c.mac, c.id, c.board, c.bios, c.cpu));
  }
}

TEST_F(MachineSignatureTest, UnreadableDmiSerialsAreEmpty) {
  machine().setDmi(std::nullopt, std::nullopt);
  machine().setCpuInfo("Example CPU");
  EXPECT_EQ(generate(), signatureOf("none", "none", "empty", "empty", "Example CPU"));
}

TEST_F(MachineSignatureTest, SameMachineSameSignature) {
  machine().addPciNetDevice(kIntel);
  machine().addNetInterface({"eth0", "0000:00:19.0", "00:1b:21:00:00:01"});
  standardDmiAndCpu(machine());
  EXPECT_EQ(generate(), generate());
}

TEST_F(MachineSignatureTest, UnreadableInterfaceTableAndAdapterListLeaveTheMacEmpty) {
  machine().addPciNetDevice(kIntel);
  machine().addNetInterface({"eth0", "0000:00:19.0", "00:1b:21:00:00:01"});
  standardDmiAndCpu(machine());
  fault().failAlways(platform::FaultInjectionEnv::Op::kListNetInterfaces,
                     platform::ErrorKind::kAccessDenied);
  fault().failAlways(platform::FaultInjectionEnv::Op::kListNetworkAdapters,
                     platform::ErrorKind::kAccessDenied);
  EXPECT_EQ(generate(), signatureOf("empty", kIntelId, "BOARD-1", "SYS-1", "Example CPU"));
}

// The interface table and the adapter list are two services: without the table the MAC
// is looked up by instance ID.
TEST_F(MachineSignatureTest, UnreadableInterfaceTableTakesTheMacFromTheAdapterList) {
  machine().addPciNetDevice(kIntel);
  machine().addNetInterface({"eth0", "0000:00:19.0", "00:1b:21:00:00:01"});
  standardDmiAndCpu(machine());
  fault().failAlways(platform::FaultInjectionEnv::Op::kListNetInterfaces,
                     platform::ErrorKind::kAccessDenied);
  EXPECT_EQ(generate(), signatureOf("001b21000001", kIntelId, "BOARD-1", "SYS-1", "Example CPU"));
}

// Hands out the given 32-bit draws in turn, then zeros (a source that is used up).
class ScriptedRandomEnv : public platform::EnvWrapper {
 public:
  ScriptedRandomEnv(platform::Env* target, std::vector<uint32_t> draws)
      : EnvWrapper(target), draws_(std::move(draws)) {}
  void randomBytes(void* buffer, size_t size) override {
    uint32_t value = next_ < draws_.size() ? draws_[next_++] : 0;
    std::memset(buffer, 0, size);
    std::memcpy(buffer, &value, std::min(size, sizeof value));
  }

 private:
  std::vector<uint32_t> draws_;
  size_t next_ = 0;
};

TEST_F(MachineSignatureTest, RandomSignatureTakesTheDigitsOfEachDrawLowestFirst) {
  machine().removeSysClass();
  // 0 and a draw whose positive part is 0 are redrawn.
  ScriptedRandomEnv scripted(&fault(), {1234567890u, 0u, 2147483647u, 0x80000000u, 305u, 99999u});
  platform::ScopedEnvOverride override(&scripted);
  EXPECT_EQ(generate(),
            "F000"
            "0987654321"
            "7463847412"
            "503"
            "99999");
}

TEST_F(MachineSignatureTest, RandomSignatureDoesNotHangWithoutARandomSource) {
  machine().removeSysClass();
  ScriptedRandomEnv broken(&fault(), {});
  platform::ScopedEnvOverride override(&broken);
  const std::string signature = generate();
  EXPECT_EQ(signature.substr(0, 4), "F000");
  EXPECT_EQ(signature.find_first_not_of("0123456789", 4), std::string::npos) << signature;
}

TEST_F(MachineSignatureTest, WithoutMachineFactsTheSignatureIsRandom) {
  machine().removeSysClass();
  const std::string first = generate();
  const std::string second = generate();
  for (const std::string& signature : {first, second}) {
    EXPECT_EQ(signature.substr(0, 4), "F000");
    EXPECT_EQ(signature.find_first_not_of("0123456789", 4), std::string::npos) << signature;
  }
  EXPECT_NE(first, second);
}

}  // namespace
