// ksm_setValueForKey and ksm_deleteRecordForFields: one value written, or records removed.
#include "log/logger.h"
#include "vault/db/ksd_crypt_tries.h"
#include "vault/db/ksd_records.h"
#include "vault/ksm_api.h"
#include "vault/ksm_lib_ref.h"
#include "vault/ksm_operation.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr KsmOperationMessages kSetMessages{
    brume::kLogError,
    "Invalid arguments in set value for key...",
    "Invalid domain to setValForKey",
    "Invalid sub domain to setValForKey",
    "Invalid key to setValForKey",
    "ksm_setValueForkey called with inRef=%p",
    u"KSM db is not initialized, can not proceed for setValForKey"};
constexpr KsmOperationMessages kDeleteMessages{
    brume::kLogError,
    "Invalid arguments to ksm_deleteRecordForFields...",
    "Invalid domain to ksm_deleteRecordForFields",
    "Invalid subDomain to ksm_deleteRecordForFields",
    "Invalid key to ksm_deleteRecordForFields",
    "ksm_deleteRecordForFeilds called with inRef=%p",
    u"KSM db is not initialized, can not proceed for ksm_deleteRecordForFields"};

constexpr char kSetStarts[] = "Performing set value for key ...";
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

}  // namespace

KsmResult ksm_setValueForKey(KsmLibRef* ref, const char* domain, const char* subDomain,
                             const char* key, const char* value) {
  Logger& log = processLogger();
  log.trace(kTag, "%s", kSetStarts);
  // The handle and every text are checked first.
  const bool pointers = domain != nullptr && subDomain != nullptr && key != nullptr && value;
  const KsmResult checked =
      ksm_operationPrologue(kSetMessages, ref, pointers, domain, subDomain, key, true);
  if (checked != kKsmSuccess) return checked;
  ref->pendingRead.clear();
  // An empty value is stored as an empty text.
  String cipher;
  if (*value != '\0' && ksd_tryEncrypting(value, cipher) != kKsdSuccess) {
    log.error(kTag, "%s", kEncryptionFailed);
    return kKsmErrFailed;
  }
  // Write, once more after a reopen when the first write fails.
  bool retried = false;
  const KsdStatus status = ksm_withOneRetry(
      ref, [&] { return ksd_setValueWithFields(ref->session, domain, subDomain, key, cipher); },
      kWriteRetry, &retried);
  if (status != kKsdSuccess) {
    if (retried) log.info(kTag, kWriteRetryFailed, status);
    return kKsmErrFailed;
  }
  // Written.
  log.info(kTag, kWritten, domain, subDomain, key);
  return kKsmSuccess;
}

KsmResult ksm_deleteRecordForFields(KsmLibRef* ref, const char* domain, const char* subDomain,
                                    const char* key) {
  // A null key means the whole (domain, subDomain) group; an empty one is refused.
  const bool pointers = domain != nullptr && subDomain != nullptr;
  const KsmResult checked =
      ksm_operationPrologue(kDeleteMessages, ref, pointers, domain, subDomain, key, key != nullptr);
  if (checked != kKsmSuccess) return checked;
  const String keyText = key != nullptr ? key : "";
  ref->pendingRead.clear();
  // Delete, once more after a reopen when the first delete fails.
  Logger& log = processLogger();
  bool retried = false;
  const KsdStatus status = ksm_withOneRetry(
      ref, [&] { return ksd_deleteRecordWithFields(ref->session, domain, subDomain, keyText); },
      kDeleteRetry, &retried);
  // A delete that still fails is reported.
  if (status != kKsdSuccess) {
    if (retried) log.info(kTag, "%s", kDeleteRetryFailed);
    log.error(kTag, kDeleteFailed, status);
    return kKsmErrDeleteFailed;
  }
  log.info(kTag, kDeleted, domain, subDomain, keyText.c_str());
  return kKsmSuccess;
}
