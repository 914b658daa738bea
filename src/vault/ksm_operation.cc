#include "vault/ksm_operation.h"

#include "vault/db/ksd_recovery.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kWideTag[] = u"KSM";

bool present(const char* text) { return text != nullptr && *text != '\0'; }

}  // namespace

KsmResult ksm_operationPrologue(const KsmOperationMessages& messages, KsmLibRef* ref,
                                bool pointersPresent, const char* domain, const char* subDomain,
                                const char* key, bool keyRequired) {
  Logger& log = processLogger();
  // The handle and the pointers must be there, then each text the operation needs.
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
  // The call is traced with its handle.
  log.trace(kTag, messages.calledWith, static_cast<void*>(ref));
  // A session without a connection first finishes a pending recreation.
  if (ref->session.connection == nullptr && ksd_consumeRecreatedDB(ref->session) != kKsdSuccess) {
    log.warn(kWideTag, messages.notInitialized);
    return kKsmErrFailed;
  }
  return kKsmSuccess;
}
