#include "prefs/preference_commands.h"

#include <utility>

#include "config/host_log.h"
#include "config/local_config_path.h"
#include "prefs/failure_reason.h"
#include "prefs/preference_store.h"
#include "prefs/request_body.h"
#include "util/text_limits.h"

namespace prefs {

const char16_t kAnswerSuccess[] = u"Success";
const char16_t kAnswerFailure[] = u"Failure";
const char16_t kAnswerNoOutput[] = u"<output/>";

const char16_t kGetValueMessage[] = u"GetValue";
const char16_t kSetValueMessage[] = u"SetValue";
const char16_t kClearValueMessage[] = u"ClearValue";
const char16_t kSaveMessage[] = u"Save";
const char16_t kClearPrefCacheMessage[] = u"ClearPrefCache";
const char16_t kSetPersonGuidMessage[] = u"SetPersonGuid";
const char16_t kGetLocalConfigXmlPathMessage[] = u"GetLocalConfigXmlPath";

namespace {

constexpr char16_t kProcessorClass[] = u"TavPrefsMessageProcessor";
constexpr char16_t kInsideGetValue[] = u"Inside GetValue";
constexpr char16_t kInsideSetValue[] = u"Inside SetValue";
constexpr char16_t kInsideClearValue[] = u"Inside ClearValue";
constexpr char16_t kInsideSave[] = u"Inside Save";
constexpr char16_t kSaveFor[] = u"save for %s";
constexpr char16_t kInsideClearPrefCache[] = u"Inside ClearPrefCache";
constexpr char16_t kClearPrefCacheFor[] = u"clearPrefCache for %s";
constexpr char16_t kInsideSetPersonGuid[] = u"Inside SetPersonGuid";
constexpr char16_t kInsideGetLocalConfigXmlPath[] = u"Inside GetLocalConfigXmlPath";
constexpr char16_t kBodyTooLarge[] =
    u"Refused %s request: its body of %lu bytes is larger than %lu bytes";
constexpr char16_t kNoAppID[] = u"the body names no appID";
constexpr char16_t kNoKey[] = u"the body names no key";
constexpr char16_t kNoValue[] =
    u"the body holds no value that can be stored (an empty one never is)";
constexpr char16_t kNoPersonGuid[] = u"the body names no pguid";
constexpr char16_t kTooLarge[] = u"the body is larger than any request is taken";
constexpr char16_t kNotInitialised[] = u"the extension is not initialised";
constexpr char16_t kGuidRefused[] = u"the person GUID cannot name a preference document";
constexpr char16_t kOutputOpen[] = u"<output>";
constexpr char16_t kOutputClose[] = u"</output>";

CommandAnswer fixed(const char16_t* answer) { return CommandAnswer{NativeString(), answer}; }

// "Failure", with its reason in the extension's log.
CommandAnswer failure(const char16_t* message, const char16_t* reason) {
  logFailureReason(message, reason);
  return fixed(kAnswerFailure);
}

// Whether the body of the |message| request is larger than any request is taken: such a
// body is refused, with a line, before it is parsed.
bool tooLarge(const NativeString& body, const char16_t* message) {
  const uint64_t bytes = static_cast<uint64_t>(body.size()) * sizeof(char16_t);
  if (bytes <= kLargestTextBytes) return false;
  hostLog(brume::kLogWarn, u"", kBodyTooLarge, message, static_cast<unsigned long>(bytes),
          static_cast<unsigned long>(kLargestTextBytes));
  return true;
}
// The store logs the reason of each result that is not kWritten.
CommandAnswer fromStore(int result) {
  return fixed(result == PreferenceStore::kWritten ? kAnswerSuccess : kAnswerFailure);
}

// The answer carries the path as element text, so markup characters in it are escaped.
NativeString escapeText(const NativeString& text) {
  NativeString escaped;
  for (char16_t c : text) {
    switch (c) {
      case u'&':
        escaped += u"&amp;";
        break;
      case u'<':
        escaped += u"&lt;";
        break;
      case u'>':
        escaped += u"&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

CommandAnswer getValueCommand(NativeString body) {
  hostLog(brume::kLogTrace, u"", kInsideGetValue);
  if (tooLarge(body, kGetValueMessage)) return failure(kGetValueMessage, kTooLarge);
  RequestBody request(body);
  const NativeString& appID = request.name(Arg::kAppID);
  if (appID.empty()) return failure(kGetValueMessage, kNoAppID);
  const NativeString& key = request.name(Arg::kKey);
  if (key.empty()) return failure(kGetValueMessage, kNoKey);
  const NativeString defaultValue = request.text(Arg::kDefault);
  const bool encrypted = request.flag(Arg::kEncrypted, false);
  const bool global = request.flag(Arg::kGlobal, false);

  PreferenceStore* store = PreferenceStore::instance();
  CommandAnswer answer;
  if (store == nullptr ||
      store->copyValue(appID, key, defaultValue, answer.text, encrypted, global) != 1) {
    return failure(kGetValueMessage, kNotInitialised);
  }
  return answer;
}

CommandAnswer setValueCommand(NativeString body) {
  hostLog(brume::kLogInfo, u"", kInsideSetValue);
  if (tooLarge(body, kSetValueMessage)) return failure(kSetValueMessage, kTooLarge);
  RequestBody request(body);
  NativeString().swap(body);  // read: its memory goes before the value is stored
  const NativeString& appID = request.name(Arg::kAppID);
  if (appID.empty()) return failure(kSetValueMessage, kNoAppID);
  const NativeString& key = request.name(Arg::kKey);
  if (key.empty()) return failure(kSetValueMessage, kNoKey);
  NativeString value = request.takeName(Arg::kValue);
  if (value.empty()) return failure(kSetValueMessage, kNoValue);
  const bool encrypted = request.flag(Arg::kEncrypted, false);
  const bool persist = request.flag(Arg::kPersist, true);
  const bool global = request.flag(Arg::kGlobal, false);

  PreferenceStore* store = PreferenceStore::instance();
  if (store == nullptr) return failure(kSetValueMessage, kNotInitialised);
  return fromStore(store->setValue(appID, key, std::move(value), encrypted, persist, global));
}

CommandAnswer clearValueCommand(NativeString body) {
  hostLog(brume::kLogInfo, u"", kInsideClearValue);
  if (tooLarge(body, kClearValueMessage)) return failure(kClearValueMessage, kTooLarge);
  RequestBody request(body);
  const NativeString& appID = request.name(Arg::kAppID);
  if (appID.empty()) return failure(kClearValueMessage, kNoAppID);
  const NativeString& key = request.name(Arg::kKey);
  if (key.empty()) return failure(kClearValueMessage, kNoKey);
  const bool encrypted = request.flag(Arg::kEncrypted, false);
  const bool global = request.flag(Arg::kGlobal, false);

  PreferenceStore* store = PreferenceStore::instance();
  if (store == nullptr) return failure(kClearValueMessage, kNotInitialised);
  return fromStore(store->clearValue(appID, key, encrypted, global));
}

CommandAnswer saveCommand(NativeString body) {
  hostLog(brume::kLogInfo, u"", kInsideSave);
  if (tooLarge(body, kSaveMessage)) return failure(kSaveMessage, kTooLarge);
  RequestBody request(body);
  const NativeString& appID = request.name(Arg::kAppID);
  if (appID.empty()) return failure(kSaveMessage, kNoAppID);
  // Every change is already written through; there is nothing left to save.
  hostLog(brume::kLogTrace, u"", kSaveFor, appID.c_str());
  return fixed(kAnswerSuccess);
}

CommandAnswer clearPrefCacheCommand(NativeString body) {
  hostLog(brume::kLogTrace, u"", kInsideClearPrefCache);
  if (tooLarge(body, kClearPrefCacheMessage)) return failure(kClearPrefCacheMessage, kTooLarge);
  RequestBody request(body);
  const NativeString& appID = request.name(Arg::kAppID);
  if (appID.empty()) return failure(kClearPrefCacheMessage, kNoAppID);
  // Documents are read on every request, so there is no cache to clear.
  hostLog(brume::kLogTrace, u"", kClearPrefCacheFor, appID.c_str());
  return CommandAnswer{};
}

CommandAnswer setPersonGuidCommand(NativeString body) {
  hostLog(brume::kLogInfo, u"", kInsideSetPersonGuid);
  if (tooLarge(body, kSetPersonGuidMessage)) return failure(kSetPersonGuidMessage, kTooLarge);
  RequestBody request(body);
  const NativeString& personGuid = request.name(Arg::kPersonGuid);
  if (personGuid.empty()) return failure(kSetPersonGuidMessage, kNoPersonGuid);
  PreferenceStore* store = PreferenceStore::instance();
  if (store == nullptr) return failure(kSetPersonGuidMessage, kNotInitialised);
  // A GUID that can never name a document is not taken: queued writes wait for one that can.
  if (!store->setPersonGuid(personGuid)) return failure(kSetPersonGuidMessage, kGuidRefused);
  store->processPendingRequests(true);
  return fixed(kAnswerSuccess);
}

CommandAnswer getLocalConfigXmlPathCommand(NativeString body) {
  hostLog(brume::kLogInfo, kProcessorClass, kInsideGetLocalConfigXmlPath);
  if (tooLarge(body, kGetLocalConfigXmlPathMessage)) return fixed(kAnswerNoOutput);
  RequestBody request(body);
  if (request.name(Arg::kAppID).empty()) return fixed(kAnswerNoOutput);
  // The application id is only required; it does not change the path.
  NativeString path;
  if (!findLocalConfigXml(path)) return CommandAnswer{NativeString(kOutputOpen) + kOutputClose};
  return CommandAnswer{kOutputOpen + escapeText(path) + kOutputClose};
}

}  // namespace prefs
