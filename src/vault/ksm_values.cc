// The three value operations of the vault API: read (with the reconciliation of the two
// tables), write and delete. Each recovers once from a damaged or unopened file through
// the status handler and retries once.
#include <cstring>

#include "crypto/crypt_engine.h"
#include "log/logger.h"
#include "vault/db/ksd_crypt_tries.h"
#include "vault/db/ksd_decryption.h"
#include "vault/db/ksd_key_store.h"
#include "vault/db/ksd_records.h"
#include "vault/db/ksd_recovery.h"
#include "vault/ksm_api.h"
#include "vault/ksm_lib_ref.h"
#include "vault/ksm_read_transaction.h"
#include "vault/ksm_reconcile.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kWideTag[] = u"KSM";

// Prologue messages of each operation.
struct Messages {
  int invalidArgsLevel;
  const char* invalidArgs;
  const char* invalidDomain;
  const char* invalidSubDomain;
  const char* invalidKey;
  const char* calledWith;
  const char16_t* notInitialized;
};
constexpr Messages kGetMessages{brume::kLogWarn,
                                "Invalid arguments in get value for key...in ksm_getValueForKey",
                                "Invalid domain to getValForKey",
                                "Invalid sub domain to getValForKey",
                                "Invalid key to getValForKey",
                                "ksm_getValueForkey called with inRef=%p",
                                u"KSM db is not initialized, can not proceed for getValForKey"};
constexpr Messages kSetMessages{brume::kLogError,
                                "Invalid arguments in set value for key...",
                                "Invalid domain to setValForKey",
                                "Invalid sub domain to setValForKey",
                                "Invalid key to setValForKey",
                                "ksm_setValueForkey called with inRef=%p",
                                u"KSM db is not initialized, can not proceed for setValForKey"};
constexpr Messages kDeleteMessages{
    brume::kLogError,
    "Invalid arguments to ksm_deleteRecordForFields...",
    "Invalid domain to ksm_deleteRecordForFields",
    "Invalid subDomain to ksm_deleteRecordForFields",
    "Invalid key to ksm_deleteRecordForFields",
    "ksm_deleteRecordForFeilds called with inRef=%p",
    u"KSM db is not initialized, can not proceed for ksm_deleteRecordForFields"};

constexpr char kGetStarts[] = "Performing get value for Key ...in ksm_getValueForKey";
constexpr char kSetStarts[] = "Performing set value for key ...";
constexpr char kReadRetry[] =
    "Initial call to ksd_getRecordsWithFields was a failure, retrying after recovery";
constexpr char kReadRetryFailed[] = "Retried call to ksd_getRecordsWithFields was a failure";
constexpr char kLegacyReadFailed[] =
    "call to ksd_getRecordsWithFields in ksm_getValueForKey for ksm_data failed";
constexpr char kReconcileFailed[] =
    "failed in compareAndCorrectDBEntries in ksm_getValueForKey for ksm_data";
constexpr char kRecordsFailed[] =
    "Failed in getting records for fields in ksm_getValueForKey with error as: %d";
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
constexpr char kEncryptionFailed[] = "Encrytion failed while storing key";
constexpr char kWriteRetry[] =
    "Initial call to ksd_setValueWithFields was a failure, retrying after recovery";
constexpr char kWriteRetryFailed[] = "Retried call to ksd_setValueWithFields failed with error: %d";
constexpr char kWritten[] =
    "Successfully updated ksm.db for fields domain:%s subdomain:%s key:%s in ksm_setValueForKey";
constexpr char kDeleteRetry[] =
    "Initial call to ksd_deleteRecordWithFields was a failure, retrying after recovery";
constexpr char kDeleteRetryFailed[] = "Retried call to ksd_deleteRecordWithFields was a failure";
constexpr char kDeleteFailed[] =
    "Failed in deleting records for fields in ksm_deleteRecordForFields with error as : %d";
constexpr char kDeleted[] =
    "Successfully deleted records in ksm.db for domain:%s subDomain:%s key:%s "
    "ksm_deleteRecordForFields";

bool present(const char* text) { return text != nullptr && *text != '\0'; }

// Prologue steps 1-3: -3 or -1 when the operation cannot go on, else 0.
KsmResult prologue(const Messages& messages, KsmLibRef* ref, bool pointersPresent,
                   const char* domain, const char* subDomain, const char* key, bool keyRequired) {
  Logger& log = processLogger();
  // 1.
  if (ref == nullptr || !pointersPresent) {
    if (messages.invalidArgsLevel == brume::kLogError) {
      log.error(kTag, "%s", messages.invalidArgs);
    } else {
      log.warn(kTag, "%s", messages.invalidArgs);
    }
    return kKsmErrInvalidArgs;
  }
  const std::pair<bool, const char*> checks[] = {
      {present(domain), messages.invalidDomain},
      {present(subDomain), messages.invalidSubDomain},
      {!keyRequired || present(key), messages.invalidKey}};
  for (const auto& check : checks) {
    if (check.first) continue;
    log.warn(kTag, "%s", check.second);
    return kKsmErrInvalidArgs;
  }
  // 2.
  log.trace(kTag, messages.calledWith, static_cast<void*>(ref));
  // 3.
  if (ref->session.connection == nullptr && ksd_consumeRecreatedDB(ref->session) != kKsdSuccess) {
    log.warn(kWideTag, messages.notInitialized);
    return kKsmErrFailed;
  }
  return kKsmSuccess;
}

// Runs |call| and, when the status handler dealt with its failure, exactly once more.
// |retrying| logs the first failure's line.
template <typename Call>
KsdStatus withOneRetry(KsmLibRef* ref, Call call, const char* retrying, bool* retried) {
  KsdStatus status = call();
  *retried = false;
  if (status != kKsdSuccess && _ksm_handle_KSDReturnedStatus(ref, status)) {
    processLogger().info(kTag, "%s", retrying);
    *retried = true;
    status = call();
  }
  return status;
}

// Step 6: the plain text of the first current record, by key2 then defaultKey.
KsmResult plainTextOf(const KsmRecord& record, String& result) {
  Logger& log = processLogger();
  if (record.value.empty()) {
    result.clear();
    return kKsmSuccess;
  }
  if (!record.plainValue.empty()) {
    result = record.plainValue;
    return kKsmSuccess;
  }
  const VaultKeys keys = vaultKeys();
  for (const String* key : {&keys.key2, &keys.defaultKey}) {
    if (key->empty()) continue;
    CryptEngine engine;
    if (!engine.initialise(*key)) {
      log.error(kTag, "%s", kInitFailed);
      return kKsmErrFailed;
    }
    if (ksd_decryptStoredText(engine, record.value, result) == kCryptSuccess) {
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

// Step 7: the buffer protocol.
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

}  // namespace

KsmResult ksm_getValueForKey(KsmLibRef* ref, const char* domain, const char* subDomain,
                             const char* key, char** value, uint32_t* size) {
  processLogger().trace(kTag, "%s", kGetStarts);
  // A buffer address must lead to a buffer.
  const bool pointers = size != nullptr && (value == nullptr || *value != nullptr) &&
                        domain != nullptr && subDomain != nullptr && key != nullptr;
  const KsmResult checked = prologue(kGetMessages, ref, pointers, domain, subDomain, key, true);
  if (checked != kKsmSuccess) return checked;
  // The read call after a size call: the value the size was given for.
  KsmPendingRead& pending = ref->pendingRead;
  if (value != nullptr && pending.matches(domain, subDomain, key)) {
    const KsmResult delivered = deliver(pending.value, value, size, domain, subDomain, key);
    if (delivered == kKsmSuccess) pending = KsmPendingRead();
    return delivered;
  }
  pending = KsmPendingRead();
  Logger& log = processLogger();
  const std::vector<String> columns{"value"};
  KsmRecordList data, dataOld;
  KsdStatus oldStatus = kKsdSuccess;
  int reconciled = 0;
  {
    // The selects and the rewrites of the reconciliation see one state of the file: no
    // other process's delete or newer write lands between them.
    KsmReadTransaction transaction(ref->session);
    // 1.
    bool retried = false;
    const KsdStatus status = withOneRetry(
        ref,
        [&] {
          return ksd_getRecordsWithFields(ref->session, columns, domain, subDomain, key, data,
                                          true);
        },
        kReadRetry, &retried);
    if (status != kKsdSuccess && retried) log.info(kTag, "%s", kReadRetryFailed);
    // 2.
    oldStatus =
        ksd_getRecordsWithFields(ref->session, columns, domain, subDomain, key, dataOld, false);
    if (oldStatus != kKsdSuccess) log.info(kTag, "%s", kLegacyReadFailed);
    // 3.
    reconciled = compareAndCorrectDBEntries(ref, data, dataOld);
    if (reconciled != 0) log.warn(kTag, "%s", kReconcileFailed);
    transaction.end();
  }
  // 4.
  if (oldStatus != kKsdSuccess) {
    log.warn(kTag, kRecordsFailed, oldStatus);
    return kKsmErrFailed;
  }
  // 5.
  if (data.empty()) {
    log.info(kTag, "%s", kNoRecord);
    return kKsmErrNoRecord;
  }
  // 6-7.
  String result;
  const KsmResult decrypted = plainTextOf(data.front(), result);
  if (decrypted != kKsmSuccess) return decrypted;
  if (value == nullptr) pending = {domain, subDomain, key, result, true};
  return deliver(result, value, size, domain, subDomain, key);
}

KsmResult ksm_setValueForKey(KsmLibRef* ref, const char* domain, const char* subDomain,
                             const char* key, const char* value) {
  Logger& log = processLogger();
  log.trace(kTag, "%s", kSetStarts);
  // 1.
  const bool pointers = domain != nullptr && subDomain != nullptr && key != nullptr && value;
  const KsmResult checked = prologue(kSetMessages, ref, pointers, domain, subDomain, key, true);
  if (checked != kKsmSuccess) return checked;
  ref->pendingRead = KsmPendingRead();
  // 2. An empty value is stored as an empty text.
  String cipher;
  if (*value != '\0' && ksd_tryEncrypting(value, cipher) != kKsdSuccess) {
    log.error(kTag, "%s", kEncryptionFailed);
    return kKsmErrFailed;
  }
  // 3-4.
  bool retried = false;
  const KsdStatus status = withOneRetry(
      ref, [&] { return ksd_setValueWithFields(ref->session, domain, subDomain, key, cipher); },
      kWriteRetry, &retried);
  if (status != kKsdSuccess) {
    if (retried) log.info(kTag, kWriteRetryFailed, status);
    return kKsmErrFailed;
  }
  // 5.
  log.info(kTag, kWritten, domain, subDomain, key);
  return kKsmSuccess;
}

KsmResult ksm_deleteRecordForFields(KsmLibRef* ref, const char* domain, const char* subDomain,
                                    const char* key) {
  // 1. A null key means the whole (domain, subDomain) group; an empty one is refused.
  const bool pointers = domain != nullptr && subDomain != nullptr;
  const KsmResult checked =
      prologue(kDeleteMessages, ref, pointers, domain, subDomain, key, key != nullptr);
  if (checked != kKsmSuccess) return checked;
  const String keyText = key != nullptr ? key : "";
  ref->pendingRead = KsmPendingRead();
  // 2.
  Logger& log = processLogger();
  bool retried = false;
  const KsdStatus status = withOneRetry(
      ref, [&] { return ksd_deleteRecordWithFields(ref->session, domain, subDomain, keyText); },
      kDeleteRetry, &retried);
  // 3.
  if (status != kKsdSuccess) {
    if (retried) log.info(kTag, "%s", kDeleteRetryFailed);
    log.error(kTag, kDeleteFailed, status);
    return kKsmErrDeleteFailed;
  }
  log.info(kTag, kDeleted, domain, subDomain, keyText.c_str());
  return kKsmSuccess;
}
