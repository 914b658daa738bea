// ksm_getValueForKey: one value read by the two-call buffer protocol, with the
// reconciliation of the two record tables in one transaction.
#include <cstring>
#include <utility>

#include "crypto/crypt_engine.h"
#include "log/logger.h"
#include "vault/db/ksd_decryption.h"
#include "vault/db/ksd_kept_engines.h"
#include "vault/db/ksd_key_store.h"
#include "vault/db/ksd_moved_file.h"
#include "vault/db/ksd_records.h"
#include "vault/ksm_api.h"
#include "vault/ksm_lib_ref.h"
#include "vault/ksm_operation.h"
#include "vault/ksm_read_transaction.h"
#include "vault/ksm_reconcile.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kWideTag[] = u"KSM";
constexpr KsmOperationMessages kGetMessages{
    brume::kLogWarn,
    "Invalid arguments in get value for key...in ksm_getValueForKey",
    "Invalid domain to getValForKey",
    "Invalid sub domain to getValForKey",
    "Invalid key to getValForKey",
    "ksm_getValueForkey called with inRef=%p",
    u"KSM db is not initialized, can not proceed for getValForKey"};

constexpr char kGetStarts[] = "Performing get value for Key ...in ksm_getValueForKey";
constexpr char kReadRetry[] =
    "Initial call to ksd_getRecordsWithFields was a failure, retrying after recovery";
constexpr char kReadRetryFailed[] = "Retried call to ksd_getRecordsWithFields was a failure";
constexpr char kLegacyReadFailed[] =
    "call to ksd_getRecordsWithFields in ksm_getValueForKey for ksm_data failed";
constexpr char kReconcileFailed[] =
    "failed in compareAndCorrectDBEntries in ksm_getValueForKey for ksm_data";
constexpr char kRecordsFailed[] =
    "Failed in getting records for fields in ksm_getValueForKey with error as: %d";
constexpr char kNoReadTransaction[] =
    "Failed in beginning the read transaction in ksm_getValueForKey with error as: %d";
constexpr char kNoRecord[] = "No Record found for the input fields in ksm_getValueForKey";
constexpr char kInitFailed[] = "Failed to initialize crypt Engine in ksm_getValueForKey for key2";
constexpr char kDecrypted[] = "decrypted using a2 in ksm_getValueForKey";
constexpr char kDecryptFailed[] = "Failed to decrypt in ksm_getValueForKey using Key2";
constexpr char kKey2Empty[] = "key2 is empty";
constexpr char kUnreadable[] =
    "Value of domain:%s subDomain:%s key:%s opens with no key of this machine and user; its "
    "record is kept";
constexpr char16_t kSizeReturned[] = u"returning size of value as:%d in ksm_getValueForKey";
constexpr char kRetrieved[] =
    "Successfully retreived value from ksm domain:%s subdomain:%s key:%s in ksm_getValueForKey";
constexpr char16_t kBufferTooSmall[] = u"Insufficient buffer size...in ksm_getValueForKey";

// The plain text of the first current record, by key2 then defaultKey; a plain text the
// reconciliation found is moved out of the record.
KsmResult plainTextOf(KsmRecord& record, String& result) {
  Logger& log = processLogger();
  if (record.value.empty()) {
    result.clear();
    return kKsmSuccess;
  }
  if (!record.plainValue.empty()) {
    result = std::move(record.plainValue);  // the record goes with the read
    return kKsmSuccess;
  }
  const VaultKeys keys = vaultKeys();
  for (const String* key : {&keys.key2, &keys.defaultKey}) {
    if (key->empty()) continue;
    KsdKeptEngine engine(*key);
    if (!engine.ready()) {
      log.error(kTag, "%s", kInitFailed);
      return kKsmErrFailed;
    }
    if (ksd_decryptStoredText(engine.engine(), record.value, result) == kCryptSuccess) {
      log.trace(kTag, "%s", kDecrypted);
      return kKsmSuccess;
    }
    log.error(kTag, "%s", kDecryptFailed);
  }
  if (keys.key2.empty()) {
    log.error(kTag, "%s", kKey2Empty);
    return kKsmErrFailed;
  }
  // Kept: the network adapter or disk whose key it needs may come back.
  log.info(kTag, kUnreadable, record.domain.c_str(), record.subDomain.c_str(), record.key.c_str());
  return kKsmErrValueDiscarded;
}

// The buffer protocol.
KsmResult deliver(const String& result, char** value, uint32_t* size, const char* domain,
                  const char* subDomain, const char* key) {
  Logger& log = processLogger();
  const uint32_t needed = static_cast<uint32_t>(result.size()) + 1;
  if (value == nullptr) {
    *size = needed;
    log.info(kWideTag, kSizeReturned, static_cast<int>(needed));
    return kKsmSuccess;
  }
  if (result.size() < *size) {
    std::memcpy(*value, result.data(), result.size());
    std::memset(*value + result.size(), 0, *size - result.size());
    log.info(kTag, kRetrieved, domain, subDomain, key);
    return kKsmSuccess;
  }
  log.error(kWideTag, kBufferTooSmall);
  *size = needed;
  return kKsmErrBufferTooSmall;
}

// The rows of both tables; the legacy select's status.
KsdStatus selectBoth(KsmLibRef* ref, const char* domain, const char* subDomain, const char* key,
                     KsmRecordList& data, KsmRecordList& dataOld) {
  Logger& log = processLogger();
  const std::vector<String> columns{"value"};
  bool retried = false;
  const KsdStatus status = ksm_withOneRetry(
      ref,
      [&] {
        return ksd_getRecordsWithFields(ref->session, columns, domain, subDomain, key, data, true);
      },
      kReadRetry, &retried);
  if (status != kKsdSuccess && retried) log.info(kTag, "%s", kReadRetryFailed);
  const KsdStatus oldStatus =
      ksd_getRecordsWithFields(ref->session, columns, domain, subDomain, key, dataOld, false);
  if (oldStatus != kKsdSuccess) log.info(kTag, "%s", kLegacyReadFailed);
  return oldStatus;
}

}  // namespace

KsmResult ksm_getValueForKey(KsmLibRef* ref, const char* domain, const char* subDomain,
                             const char* key, char** value, uint32_t* size) {
  processLogger().trace(kTag, "%s", kGetStarts);
  // A buffer address must lead to a buffer.
  const bool pointers = size != nullptr && (value == nullptr || *value != nullptr) &&
                        domain != nullptr && subDomain != nullptr && key != nullptr;
  const KsmResult checked =
      ksm_operationPrologue(kGetMessages, ref, pointers, domain, subDomain, key, true);
  if (checked != kKsmSuccess) return checked;
  // The read call after a size call: the value the size was given for.
  KsmPendingRead& pending = ref->pendingRead;
  if (value != nullptr && pending.matches(domain, subDomain, key)) {
    const KsmResult delivered = deliver(pending.value(), value, size, domain, subDomain, key);
    if (delivered == kKsmSuccess) pending.clear();
    return delivered;
  }
  pending.clear();
  Logger& log = processLogger();
  KsmRecordList data, dataOld;
  KsdStatus oldStatus = kKsdSuccess;
  bool rewrite = false;
  {
    // The selects see one state of the file under SQLite's shared lock alone.
    KsmReadTransaction snapshot(ref->session, KsmReadTransaction::kSnapshot);
    if (!snapshot.active()) {
      log.warn(kTag, kNoReadTransaction, snapshot.beginStatus());
      return kKsmErrFailed;
    }
    oldStatus = selectBoth(ref, domain, subDomain, key, data, dataOld);
    // A file moved aside meanwhile is followed by the immediate transaction.
    rewrite = ksm_reconciliationRewrites(data, dataOld) || ksd_sessionFileMoved(ref->session);
    snapshot.end();
  }
  if (rewrite) {
    data.clear();
    dataOld.clear();
    // The selects and the rewrites of the reconciliation see one state of the file: no
    // other process's delete or newer write lands between them.
    KsmReadTransaction transaction(ref->session, KsmReadTransaction::kForRewrite);
    // Without it the reconciliation could undo another process's change: no read then.
    if (!transaction.active()) {
      log.warn(kTag, kNoReadTransaction, transaction.beginStatus());
      return kKsmErrFailed;
    }
    oldStatus = selectBoth(ref, domain, subDomain, key, data, dataOld);
    // Each table is made to hold what the other lacks.
    if (compareAndCorrectDBEntries(ref, data, dataOld) != 0) log.warn(kTag, "%s", kReconcileFailed);
    transaction.end();
  }
  // A failed legacy select fails the read.
  if (oldStatus != kKsdSuccess) {
    log.warn(kTag, kRecordsFailed, oldStatus);
    return kKsmErrFailed;
  }
  // No record, no value.
  if (data.empty()) {
    log.info(kTag, "%s", kNoRecord);
    return kKsmErrNoRecord;
  }
  // Decrypt the first current record and hand it over.
  String result;
  const KsmResult decrypted = plainTextOf(data.front(), result);
  if (decrypted != kKsmSuccess) return decrypted;
  const KsmResult delivered = deliver(result, value, size, domain, subDomain, key);
  if (value == nullptr) pending.hold(domain, subDomain, key, std::move(result));
  return delivered;
}
