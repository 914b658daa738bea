#include "vault/ksm_reconcile.h"

#include <vector>

#include "log/logger.h"
#include "vault/db/ksd_crypt_tries.h"
#include "vault/db/ksd_records.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kMatchDecryptFailed[] =
    "failed in ksd_tryDecrypting in compareAndCorrectDBEntries for domain=%s, subDomain=%s, "
    "key=%s";
constexpr char kMatchWriteFailed[] =
    "failed in ksd_setValueWithFields in compareAndCorrectDBEntriesfor domain=%s, subDomain=%s, "
    "key=%s";
constexpr char kCurrentOnlyFailed[] =
    "failed in ksd_setValueWithFields in compareAndCorrectDBEntries during data un-'considered' "
    "scan";
constexpr char kLegacyDecryptFailed[] =
    "failed in ksd_tryDecrypting in compareAndCorrectDBEntries during data_old un-'considered' "
    "scan";
constexpr char kLegacyEncryptFailed[] =
    "failed in ksd_EncryptWithMsig in compareAndCorrectDBEntries during data_old un-'considered' "
    "scan";
constexpr char kLegacyWriteFailed[] =
    "failed in ksd_setValueWithFields in compareAndCorrectDBEntries during data_old "
    "un-'considered' scan";

bool sameName(const KsmRecord& a, const KsmRecord& b) {
  return a.domain == b.domain && a.subDomain == b.subDomain && a.key == b.key;
}

}  // namespace

bool ksm_reconciliationRewrites(const KsmRecordList& data, const KsmRecordList& dataOld) {
  // The same pairing as the match scan: each legacy row takes the first current row of its
  // name not yet taken.
  std::vector<bool> taken(data.size());
  for (size_t di = 0; di < data.size(); ++di) taken[di] = data[di].considered;
  for (const KsmRecord& o : dataOld) {
    size_t di = 0;
    while (di < data.size() && (taken[di] || !sameName(data[di], o))) ++di;
    if (di == data.size()) {
      if (!o.considered) return true;  // the legacy-only scan rewrites it
      continue;
    }
    if (o.value != data[di].value) return true;
    taken[di] = true;
  }
  for (bool t : taken) {
    if (!t) return true;
  }
  return false;
}

int compareAndCorrectDBEntries(KsmLibRef* ref, KsmRecordList& data, KsmRecordList& dataOld) {
  Logger& log = processLogger();
  KsdSession& session = ref->session;
  // Disk queries for new USB keys are limited to the first decryptions.
  bool usbRegenerated = false;
  int result = 0;
  // 1. Match scan.
  for (size_t oi = 0; oi < dataOld.size(); ++oi) {
    KsmRecord& o = dataOld[oi];
    size_t di = 0;
    while (di < data.size() && (data[di].considered || !sameName(data[di], o))) ++di;
    if (di == data.size()) continue;
    KsmRecord& d = data[di];
    o.considered = d.considered = true;
    if (o.value == d.value) continue;
    String plain;
    const KsdStatus decrypted = ksd_tryDecrypting(o.value, plain, !usbRegenerated);
    if (oi == 0 && di == 0) usbRegenerated = true;
    if (decrypted != kKsdSuccess) {
      log.warn(kTag, kMatchDecryptFailed, o.domain.c_str(), o.subDomain.c_str(), o.key.c_str());
      result = -1;
      continue;
    }
    d.plainValue = plain;
    String cipher;
    if (ksd_EncryptWithMsig(plain, cipher) != kKsdSuccess) {
      result = -1;
    } else if (ksd_setValueWithFields(session, o.domain, o.subDomain, o.key, cipher) !=
               kKsdSuccess) {
      log.warn(kTag, kMatchWriteFailed, o.domain.c_str(), o.subDomain.c_str(), o.key.c_str());
      result = -1;
    } else {
      d.value = cipher;
    }
  }
  // 2. Current-only scan: writing the record again restores its ksm_data copy.
  for (KsmRecord& d : data) {
    if (d.considered) continue;
    if (ksd_setValueWithFields(session, d.domain, d.subDomain, d.key, d.value) != kKsdSuccess) {
      log.warn(kTag, "%s", kCurrentOnlyFailed);
      return -1;
    }
  }
  // 3. Legacy-only scan.
  for (KsmRecord& o : dataOld) {
    if (o.considered) continue;
    String plain;
    const KsdStatus decrypted = ksd_tryDecrypting(o.value, plain, !usbRegenerated);
    usbRegenerated = true;
    if (decrypted != kKsdSuccess) {
      log.warn(kTag, "%s", kLegacyDecryptFailed);
      return -1;
    }
    o.plainValue = plain;
    String cipher;
    if (ksd_EncryptWithMsig(plain, cipher) != kKsdSuccess) {
      log.warn(kTag, "%s", kLegacyEncryptFailed);
      return -1;
    }
    if (ksd_setValueWithFields(session, o.domain, o.subDomain, o.key, cipher) != kKsdSuccess) {
      log.warn(kTag, "%s", kLegacyWriteFailed);
      return -1;
    }
    o.value = cipher;
    data.push_back(o);
  }
  // 4. Every scan ran to its end: 0, or -1 when a step of one failed.
  return result;
}
