#pragma once
// What the three value operations of the vault API share: the prologue (argument checks,
// the handle's connection) and the retry rule (a database call that the status handler
// dealt with is made exactly once more).
#include "log/logger.h"
#include "vault/db/ksd_status.h"
#include "vault/ksm_api.h"
#include "vault/ksm_lib_ref.h"

// The prologue messages of one operation.
struct KsmOperationMessages {
  int invalidArgsLevel;
  const char* invalidArgs;
  const char* invalidDomain;
  const char* invalidSubDomain;
  const char* invalidKey;
  const char* calledWith;
  const char16_t* notInitialized;
};

// The checks every operation begins with: the handle and |pointersPresent|, then domain, sub-domain
// and (when |keyRequired|) key not empty, each refused with kKsmErrInvalidArgs and its message;
// then a handle whose session has no connection finishes a pending recreation, or the operation
// gives kKsmErrFailed.
KsmResult ksm_operationPrologue(const KsmOperationMessages& messages, KsmLibRef* ref,
                                bool pointersPresent, const char* domain, const char* subDomain,
                                const char* key, bool keyRequired);

// Runs |call| and, when the status handler dealt with its failure, exactly once more,
// logging |retrying| at INFO before it. *retried tells whether the second call was made.
template <typename Call>
KsdStatus ksm_withOneRetry(KsmLibRef* ref, Call call, const char* retrying, bool* retried) {
  KsdStatus status = call();
  *retried = false;
  if (status != kKsdSuccess && _ksm_handle_KSDReturnedStatus(ref, status)) {
    processLogger().info("KSM", "%s", retrying);
    *retried = true;
    status = call();
  }
  return status;
}
