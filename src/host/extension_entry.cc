#include "host/extension_entry.h"

#include <utility>

#include "brumeutils/log_levels.h"
#include "config/host_log.h"
#include "host/answer_ownership.h"
#include "host/applet_message_manager.h"
#include "host/boundary_text.h"
#include "host/default_processor.h"
#include "host/host_callbacks.h"
#include "host/message_request.h"
#include "host/message_result.h"
#include "host/processor_registry.h"

namespace {

constexpr NativeChar kInitializeCalled[] = u"Initialize called: %s";
constexpr NativeChar kFinalizeCalled[] = u"Finalize called: %s";

void logBoundaryText(const NativeChar* format, const tavprefs_char* text) {
  prefs::hostLog(brume::kLogInfo, u"", format, fromBoundary(text));
}

bool isValidRecord(const HostRequestRecord* request) {
  return request != nullptr && request->targetKind != nullptr &&
         request->targetAppletID != nullptr && request->targetAppletVersion != nullptr &&
         request->targetProcessor != nullptr && request->senderAppletID != nullptr &&
         request->senderAppletVersion != nullptr && request->senderInstanceID != nullptr &&
         request->messageName != nullptr && request->messageBody != nullptr;
}

AppletMessageManager& processorFor(const MessageRequest& request) {
  AppletMessageManager* registered = findProcessor(request.targetProcessor);
  return registered != nullptr ? *registered : defaultProcessor();
}

}  // namespace

int32_t extensionInitialize(const tavprefs_char* initXml, const HostInitRecord* record) {
  // 1. Without a start-up text or an init record nothing starts.
  if (initXml == nullptr || record == nullptr) return 0;
  // 2. and 3. Lines go to the host from now on; the call is logged with its text.
  brume::setHostLogFunction(asHostLogFunction(record->logCallback));
  logBoundaryText(kInitializeCalled, initXml);
  // 4. The default processor initialises from a copy of the text.
  try {
    return defaultProcessor().initWithParams(copyBoundaryText(initXml), record);
  } catch (...) {
    return 0;  // nothing may unwind into the host (out of memory)
  }
}

const tavprefs_char* extensionProcessMessage(const HostRequestRecord* request,
                                             HostReleaseFunction* releaseOut) {
  // 1. Without a release slot an allocated answer could never be freed.
  if (!isValidRecord(request) || releaseOut == nullptr) return invalidArgumentsAnswer();
  try {
    // 2. The request read from the host's record; its body is handed on, not copied again,
    // and goes as soon as its handler has read it.
    MessageRequest message = MessageRequest::fromRecord(*request);
    NativeString body = std::exchange(message.messageBody, NativeString());
    // 3. and 4. Its processor dispatches it.
    MessageResult result;
    processorFor(message).dispatchMessage(message.messageName, std::move(body), result, message);
    // 5. and 6. The answer handed to the host, with the function that releases it.
    return handAnswerToHost(result, releaseOut);
  } catch (...) {
    // Nothing may unwind into the host; a request that ran out of memory answers "".
    *releaseOut = nullptr;
    return staticEmptyAnswer();
  }
}

int32_t extensionFinalize(const tavprefs_char* text) {
  // 1. No text, nothing to finish.
  if (text == nullptr) return 0;
  // 2. The call is logged with its text.
  logBoundaryText(kFinalizeCalled, text);
  // 3. The default processor shuts down.
  try {
    return defaultProcessor().shutdown(copyBoundaryText(text));
  } catch (...) {
    return 0;  // nothing may unwind into the host (out of memory)
  }
}
