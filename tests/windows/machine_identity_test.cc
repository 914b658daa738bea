// The machine's identity under wine, from the Win32 backend's facts as the vault's key set
// takes them: no sandbox, so the facts are wine's own (its management service answers for
// the board, the BIOS, the processor and the disks; its device-setup service lists no
// network device, so the network fields are those of "none").
#include <gtest/gtest.h>

#include "crypto/crypt_engine.h"
#include "crypto/disk_identity.h"
#include "crypto/machine_signature.h"
#include "platform/env.h"
#include "support/logging/line_logger.h"

namespace {

std::string signature() {
  char buffer[kMachineSignatureBufferSize] = {};
  EXPECT_TRUE(GenerateMachineSignature(buffer));
  EXPECT_EQ(buffer[kMachineSignatureLength], '\0');
  return std::string(buffer, kMachineSignatureLength);
}

std::string fact(const char* field) {
  std::string value;
  EXPECT_TRUE(platform::env().readDmiField(field, &value).isOk()) << field;
  return value.empty() || value == " " ? "empty" : value;
}

TEST(MachineIdentityUnderWineTest, TheSignatureIsOfTheHardwareKindAndStable) {
  testsupport::InstalledLineLogger quiet;
  const std::string first = signature();
  EXPECT_EQ(first.substr(0, 4), kHardwareSignatureKind);
  EXPECT_EQ(signature(), first);
  // No PCI network device: the MAC and ID texts are "none".
  EXPECT_EQ(first.substr(4, 8), signatureFieldText("none").substr(0, 8));
  EXPECT_EQ(first.substr(12, 4), signatureFieldText("none").substr(0, 4));
  // The board and BIOS fields are those of the serials the management service gives.
  EXPECT_EQ(first.substr(16, 4), signatureFieldText(fact("board_serial")).substr(0, 4));
  EXPECT_EQ(first.substr(20, 8), signatureFieldText(fact("product_serial")).substr(0, 8));
}

TEST(MachineIdentityUnderWineTest, KeysComeFromTheSignatureAndTheDisks) {
  testsupport::InstalledLineLogger quiet;
  String key2;
  ASSERT_TRUE(CryptEngine().generateMachineSignatureKey(key2, /*rawSignature=*/false));
  EXPECT_EQ(key2.size(), 32u);
  clearDiskSerialListForTesting();
  ASSERT_TRUE(getHardDiskSerialNumber(false));
  EXPECT_FALSE(diskSerials().empty());
  std::vector<std::string> key3List;
  ASSERT_TRUE(CryptEngine().generateKey3List(key3List));
  EXPECT_EQ(key3List.size(), diskSerials().size());
}

}  // namespace
