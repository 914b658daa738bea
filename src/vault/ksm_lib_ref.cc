// The vault manager of this build: its database layer is not part of it yet, so no handle
// can be opened. Every caller then takes its "vault unusable" path: encrypted reads give
// their default, encrypted writes and removals fail. The real vault manager replaces this
// file; the API in ksm_api.h stays as it is.
#include "log/logger.h"
#include "vault/ksm_api.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char kNoVaultMessage[] =
    "Failed opening ksm database session in ksm_createLibRef: no vault database in this build";

}  // namespace

KsmLibRef* ksm_createLibRef() {
  processLogger().error(kTag, "%s", kNoVaultMessage);
  return nullptr;
}

int ksm_freeLibRef(KsmLibRef** ref) {
  if (ref == nullptr || *ref == nullptr) return 0;
  return -1;  // no handle of this build exists, so none can be closed
}

KsmResult ksm_getValueForKey(KsmLibRef* ref, const char* domain, const char* subDomain,
                             const char* key, char** value, uint32_t* size) {
  (void)value;
  if (!ref || !domain || !subDomain || !key || !size) return kKsmErrInvalidArgs;
  return kKsmErrFailed;
}

KsmResult ksm_setValueForKey(KsmLibRef* ref, const char* domain, const char* subDomain,
                             const char* key, const char* value) {
  if (!ref || !domain || !subDomain || !key || !value) return kKsmErrInvalidArgs;
  return kKsmErrFailed;
}

KsmResult ksm_deleteRecordForFields(KsmLibRef* ref, const char* domain, const char* subDomain,
                                    const char* key) {
  (void)key;
  if (!ref || !domain || !subDomain) return kKsmErrInvalidArgs;
  return kKsmErrFailed;
}
