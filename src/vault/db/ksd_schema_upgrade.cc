// Bringing an older file up to date: the current table beside the legacy one, the copy of
// every legacy record under the current key, and the version check.
#include <cstdlib>
#include <vector>

#include "log/logger.h"
#include "vault/db/ksd_crypt_tries.h"
#include "vault/db/ksd_records.h"
#include "vault/db/ksd_schema.h"
#include "vault/db/ksd_schema_sql.h"
#include "vault/db/ksd_sql_runner.h"
#include "vault/db/ksd_transactions.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kWideTag[] = u"KSM";
constexpr char16_t kDupNotInitialized[] = u"KSM db is not initialized in ksd_createKSDSchema";
constexpr char kDupBeginFailed[] =
    "Failed in begin db create transaction in ksd_createKSD_Dup_Table with status as %d";
constexpr char kDupTriggerFailed[] =
    "Failed in ksd_createDupAndTrigger in ksd_createKSD_Dup_Table with status as %d";
constexpr char kDupEndFailed[] =
    "Failed in end ksm_DUP db creation in ksd_createKSD_Dup_Table with status as %d";
constexpr char kDupCopyFailed[] =
    "Duplication of entries from ksm_data to ksm_data_v2 failed in ksd_createKSD_Dup_Table with "
    "status as %d";
constexpr char kMetaFailed[] = "Failed in create ksm_meta table creation";
constexpr char kCopyStarts[] = "Initiating duplication of entries from ksm_data to ksm_data_v2";
constexpr char kCopyDecryptFailed[] =
    "failed in ksd_tryDecrypting in ksd_DuplicateEntries for values as domain=%s, subdomain=%s, "
    "key=%s";
constexpr char kCopyEncryptFailed[] =
    "failed in ksd_EncryptWithMsig in ksd_DuplicateEntries for values as domain=%s, subdomain=%s, "
    "key=%s";
constexpr char kCopyWriteFailed[] =
    "failed in ksd_setValueWithFields in ksd_DuplicateEntries for values as domain=%s, "
    "subdomain=%s, key=%s";
constexpr char kCopyIncomplete[] =
    "%d of %d records of ksm_data were not copied to ksm_data_v2 and stay in ksm_data only";
// The statement of a record write (ksd_setValueWithFields); the mirror trigger rewrites
// the legacy row with the new cipher text.
constexpr char kInsertCurrent[] =
    "INSERT OR REPLACE INTO ksm_data_v2 (domain, subDomain, key, value) VALUES (?, ?, ?, ?)";
constexpr char16_t kVersionNotInitialized[] = u"KSM db is not initialized in ksd_updateKSDSchema";
constexpr char16_t kVersionReadFailed[] = u"Failed in retreiving the current db version";
constexpr char16_t kVersionCurrent[] =
    u"Schema version and schema compatibility version are same or greater than current\n";
constexpr char16_t kVersionOlder[] =
    u"Db version is less than the version expected by library, functionality not implemented "
    u"yet";

KsdStatus run(KsdSession& session, const char* sql, String* output = nullptr) {
  return executeGeneralSQLQuery(session.connection, sql, output);
}

// ksm_meta and its two version rows; rows a file already has are kept.
KsdStatus createMetaKeepingRows(KsdSession& session) {
  KsdStatus status = run(session, kKsdCreateMetaTable);
  for (const char* row : {kKsdSchemaVersionRow, kKsdCompatibilityVersionRow}) {
    if (status != kKsdSuccess) break;
    status =
        run(session, (String(kKsdInsertOrIgnore) + row + kKsdSchemaVersion + kKsdRowEnd).c_str());
  }
  if (status != kKsdSuccess) processLogger().warn(kTag, "%s", kMetaFailed);
  return status;
}

// The decimal prefix of |text|; 0 without digits.
long versionNumber(const String& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

KsdStatus ksd_createKSD_Dup_Table(KsdSession& session) {
  Logger& log = processLogger();
  // No open vault, nothing to upgrade.
  if (session.connection == nullptr) {
    log.warn(kWideTag, kDupNotInitialized);
    return kKsdErrNotInitialized;
  }
  // Immediate, and the table looked for again inside: another process may have
  // upgraded the file since it was counted.
  KsdTransactionGuard transaction(session, kKsdCreateDbTransaction);
  KsdStatus status = transaction.begin(kKsdBeginImmediateVerb);
  String count;
  if (status == kKsdSuccess) status = run(session, kKsdCountCurrentTable, &count);
  if (status != kKsdSuccess) {
    log.warn(kTag, kDupBeginFailed, status);
    return status;
  }
  if (count != "0") {
    status = transaction.end();
    return status == kKsdSuccess ? ksd_createUpdateDb(session) : status;
  }
  // The current table and triggers, and the metadata without which the file would not
  // pass the version check at its next open.
  status = ksd_createDupAndTrigger(session);
  if (status == kKsdSuccess) status = createMetaKeepingRows(session);
  if (status != kKsdSuccess) {
    log.warn(kTag, kDupTriggerFailed, status);
    return status;
  }
  // 5, inside the same transaction: one commit for the whole copy, and a process killed
  // part-way leaves the file as it was, legacy only, so that the next open upgrades it
  // whole. A failed copy is rolled back with the tables.
  status = ksd_DuplicateEntries(session);
  if (status != kKsdSuccess) {
    log.warn(kTag, kDupCopyFailed, status);
    return status;
  }
  // A failed end is rolled back and reported.
  status = transaction.end();
  if (status != kKsdSuccess) log.warn(kTag, kDupEndFailed, status);
  return status;
}

KsdStatus ksd_DuplicateEntries(KsdSession& session) {
  Logger& log = processLogger();
  // Read every legacy record; none, nothing to copy.
  KsmRecordList records;
  KsdStatus status = executeKsmDataSQLQuery(session.connection, kKsdSelectAllLegacy, records);
  log.info(kTag, "%s", kCopyStarts);
  if (status != kKsdSuccess || records.empty()) return status;
  // One statement for every record, in the caller's transaction. A record that no key
  // opens stays in ksm_data only; the open goes on without it. A write that fails fails
  // the copy: the transaction it is part of is rolled back whole.
  KsdBoundStatement insert;
  status = insert.prepare(session.connection, kInsertCurrent);
  if (status != kKsdSuccess) return status;
  int notCopied = 0;
  std::vector<String> values(4);
  for (size_t i = 0; i < records.size(); ++i) {
    KsmRecord& record = records[i];
    const char* domain = record.domain.c_str();
    const char* subDomain = record.subDomain.c_str();
    const char* key = record.key.c_str();
    String plain, cipher;
    if (record.domain.empty() || record.subDomain.empty() || record.key.empty()) {
      log.trace(kTag, kCopyWriteFailed, domain, subDomain, key);  // no record write takes it
      ++notCopied;
      continue;
    }
    if (ksd_tryDecrypting(record.value, plain, /*regenerateUsbKeys=*/i == 0) != kKsdSuccess) {
      log.trace(kTag, kCopyDecryptFailed, domain, subDomain, key);
      ++notCopied;
      continue;
    }
    if (ksd_EncryptWithMsig(plain, cipher) != kKsdSuccess) {
      log.trace(kTag, kCopyEncryptFailed, domain, subDomain, key);
      ++notCopied;
      continue;
    }
    values[0].swap(record.domain);
    values[1].swap(record.subDomain);
    values[2].swap(record.key);
    values[3].swap(cipher);
    status = insert.run(values, nullptr);
    if (status != kKsdSuccess) {
      log.trace(kTag, kCopyWriteFailed, values[0].c_str(), values[1].c_str(), values[2].c_str());
      return status;
    }
  }
  if (notCopied > 0) {
    log.info(kTag, kCopyIncomplete, notCopied, static_cast<int>(records.size()));
  }
  return kKsdSuccess;
}

KsdStatus ksd_updateKSDSchema(KsdSession& session) {
  Logger& log = processLogger();
  // No open vault, no version.
  if (session.connection == nullptr) {
    log.warn(kWideTag, kVersionNotInitialized);
    return kKsdErrNotInitialized;
  }
  // Read both version rows.
  String version, compatibility;
  KsdStatus status = run(session, kKsdSelectSchemaVersion, &version);
  if (status == kKsdSuccess) status = run(session, kKsdSelectCompatibilityVersion, &compatibility);
  if (status != kKsdSuccess) {
    log.warn(kWideTag, kVersionReadFailed);
    return status;
  }
  // No migration step exists beyond the table additions.
  if (versionNumber(version) >= 1 && versionNumber(compatibility) >= 1) {
    log.info(kWideTag, kVersionCurrent);
  } else {
    log.info(kWideTag, kVersionOlder);
  }
  return kKsdSuccess;
}

KsdStatus ksd_addMissingMeta(KsdSession& session) {
  KsdTransactionGuard transaction(session, kKsdCreateDbTransaction);
  KsdStatus status = transaction.begin(kKsdBeginImmediateVerb);
  if (status == kKsdSuccess) status = createMetaKeepingRows(session);
  if (status == kKsdSuccess) status = transaction.end();
  return status;
}

bool ksd_metaMissing(KsdSession& session) {
  String count;
  return run(session, kKsdCountMetaTable, &count) == kKsdSuccess && count == "0";
}
