// vault_file: the input as the vault file "ksm.db", then a handle and the value operations
// as the preference store makes them (domain "Mirv", sub-domain the application id, key
// scope + "." + key).
//
// The input is written at the vault's place, data/Varnell/Brume/ksm.db; then
//   1. ksm_createLibRef;
//   2. reads (a size call, then a read call) of the two keys the seed files hold;
//   3. a write, its read, its removal and a read after it;
//   4. the removal of every key of the sub-domain, and ksm_freeLibRef.
// Checks: nothing crashes, leaks or reads out of bounds; the read call answers the value
// its size call found; a file that is not a database (anything but an empty file or one
// that starts with SQLite's header) is deleted and made anew (docs/vault.md): the handle
// opens, the value written reads back as written and is gone after its removal.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "support/fuzz_check.h"
#include "support/fuzz_files.h"
#include "support/fuzz_sandbox.h"
#include "vault/ksm_api.h"

namespace {

constexpr char kVaultName[] = "/ksm.db";
constexpr char kSqliteHeader[] = "SQLite format 3";  // and its zero byte: 16 bytes
constexpr char kDomain[] = "Mirv";
constexpr char kSubDomain[] = "app";
constexpr const char* kSeedKeys[] = {"default.colour", "default.token"};
constexpr char kWrittenKey[] = "default.fuzz";
constexpr char kWrittenValue[] = "fuzz value \xE2\x9C\x93";

bool isDatabaseFile(const std::string& bytes) {
  return bytes.empty() ||
         bytes.compare(0, sizeof kSqliteHeader, kSqliteHeader, sizeof kSqliteHeader) == 0;
}

// The two calls of a read; the buffer is exactly as large as the size call said.
KsmResult readValue(KsmLibRef* ref, const char* key, std::string* value) {
  uint32_t size = 0;
  const KsmResult sized = ksm_getValueForKey(ref, kDomain, kSubDomain, key, nullptr, &size);
  if (sized != kKsmSuccess) return sized;
  FUZZ_CHECK(size >= 1, "a size call counts the terminator");
  std::unique_ptr<char[]> buffer(new char[size]);
  char* text = buffer.get();
  const KsmResult read = ksm_getValueForKey(ref, kDomain, kSubDomain, key, &text, &size);
  FUZZ_CHECK(read == kKsmSuccess, "the read call answers the value its size call found");
  FUZZ_CHECK(std::memchr(text, 0, size) != nullptr, "a value read is terminated");
  value->assign(text);
  return read;
}

// Steps 2 to 4; true when every step did what a working vault does.
bool useVault(KsmLibRef* ref) {
  std::string value;
  for (const char* key : kSeedKeys) readValue(ref, key, &value);
  bool working =
      ksm_setValueForKey(ref, kDomain, kSubDomain, kWrittenKey, kWrittenValue) == kKsmSuccess;
  working = readValue(ref, kWrittenKey, &value) == kKsmSuccess && value == kWrittenValue && working;
  working =
      ksm_deleteRecordForFields(ref, kDomain, kSubDomain, kWrittenKey) == kKsmSuccess && working;
  working = readValue(ref, kWrittenKey, &value) == kKsmErrNoRecord && working;
  ksm_deleteRecordForFields(ref, kDomain, kSubDomain, nullptr);
  return working;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::enterSandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::Sandbox& sandbox = fuzzsupport::enterSandbox();
  sandbox.clearBrumeFolder();
  const std::string path = sandbox.brumeFolder() + kVaultName;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(fuzzsupport::writeFile(path, bytes), "the sandbox takes the vault file");
  const bool damaged = !isDatabaseFile(bytes);

  KsmLibRef* ref = ksm_createLibRef();
  FUZZ_CHECK(ref != nullptr || !damaged, "a file that is not a database is made anew");
  if (ref == nullptr) return 0;
  const bool working = useVault(ref);
  FUZZ_CHECK(working || !damaged, "the vault made anew keeps, reads and removes a value");
  FUZZ_CHECK(ksm_freeLibRef(&ref) == 0 || !damaged, "the vault made anew closes");
  return 0;
}
