// Vault files as vault_file reads them: the bytes of one "ksm.db". The vault makes the
// file itself in the fuzz sandbox; SQLite then rewrites it into the shape of each seed and
// compacts it to 512-byte pages, so that a seed is a few kilobytes.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "seeds.h"
#include "support/fuzz_files.h"
#include "support/fuzz_sandbox.h"
#include "vault/ksm_api.h"

namespace fuzzseeds {
namespace {

constexpr char kDomain[] = "Mirv";
constexpr char kSubDomain[] = "app";
constexpr char kCompact[] = "PRAGMA page_size=512; VACUUM;";
constexpr char kToLegacy[] =
    "DROP TRIGGER Duplicate_from_DUP_to_KSM; DROP TRIGGER Delete_from_KSM_for_DUP; "
    "DROP TABLE ksm_data_v2; DROP TABLE ksm_meta;";
constexpr char kLegacyDiffers[] =
    "UPDATE ksm_data SET value = (SELECT value FROM ksm_data WHERE key = 'default.token') "
    "WHERE key = 'default.colour';";
constexpr char kUnreadable[] =
    "UPDATE ksm_data_v2 SET value = '00112233445566778899AABBCCDDEEFF' WHERE key = "
    "'default.token'; UPDATE ksm_data SET value = '00112233445566778899AABBCCDDEEFF' WHERE "
    "key = 'default.token';";

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "make_fuzz_seeds: %s\n", what.c_str());
  std::exit(1);
}

// The vault at |path| as the extension makes it, holding two values.
void makeVault(const std::string& path) {
  KsmLibRef* ref = ksm_createLibRef();
  if (ref == nullptr) fail("the vault does not open in the sandbox");
  if (ksm_setValueForKey(ref, kDomain, kSubDomain, "default.colour", "blue") != kKsmSuccess ||
      ksm_setValueForKey(ref, kDomain, kSubDomain, "default.token", "s3cret") != kKsmSuccess) {
    fail("the vault does not take a value");
  }
  if (ksm_freeLibRef(&ref) != 0) fail("the vault does not close");
  if (!fuzzsupport::fileExists(path)) fail("the vault is not at " + path);
}

// |original| after |sql|, compacted.
std::string reshaped(const std::string& original, const std::string& copy, const std::string& sql) {
  const auto bytes = fuzzsupport::readFile(original);
  if (!bytes || !fuzzsupport::writeFile(copy, *bytes)) fail("cannot copy " + original);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, (sql + kCompact).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail("cannot reshape the vault: " + std::string(sqlite3_errmsg(db)));
  }
  sqlite3_close_v2(db);
  const auto result = fuzzsupport::readFile(copy);
  fuzzsupport::removeFile(copy);
  if (!result) fail("cannot read " + copy);
  return *result;
}

}  // namespace

SeedSet vaultFileSeeds() {
  const fuzzsupport::Sandbox& sandbox = fuzzsupport::enterSandbox();
  sandbox.clearBrumeFolder();
  const std::string vault = sandbox.brumeFolder() + "/ksm.db";
  const std::string copy = sandbox.path("tmp/seed.db");
  makeVault(vault);
  return {
      {"two-values.db", reshaped(vault, copy, "")},
      {"legacy.db", reshaped(vault, copy, kToLegacy)},
      {"legacy-differs.db", reshaped(vault, copy, kLegacyDiffers)},
      {"unreadable-value.db", reshaped(vault, copy, kUnreadable)},
      {"not-a-database.db", "These are someone's notes, not a vault.\n"},
  };
}

}  // namespace fuzzseeds
