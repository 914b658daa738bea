#include "host/tavprefs_message_processor.h"

#include "prefs/preference_commands.h"
#include "prefs/preference_store.h"

namespace {

MessageResult toResult(prefs::CommandAnswer answer) {
  if (answer.fixedAnswer != nullptr) return MessageResult::fixed(answer.fixedAnswer);
  return MessageResult::withText(std::move(answer.text));
}

}  // namespace

int TavPrefsMessageProcessor::initWithParams(const NativeString& initXml,
                                             const HostInitRecord* record) {
  if (AppletMessageManager::initWithParams(initXml, record) == 0) return 0;
  prefs::PreferenceStore::createInstance();
  registerHandler(prefs::kGetValueMessage, &TavPrefsMessageProcessor::onGetValue);
  registerHandler(prefs::kSetValueMessage, &TavPrefsMessageProcessor::onSetValue);
  registerHandler(prefs::kClearValueMessage, &TavPrefsMessageProcessor::onClearValue);
  registerHandler(prefs::kSaveMessage, &TavPrefsMessageProcessor::onSave);
  registerHandler(prefs::kClearPrefCacheMessage, &TavPrefsMessageProcessor::onClearPrefCache);
  registerHandler(prefs::kSetPersonGuidMessage, &TavPrefsMessageProcessor::onSetPersonGuid);
  registerHandler(prefs::kGetLocalConfigXmlPathMessage,
                  &TavPrefsMessageProcessor::onGetLocalConfigXmlPath);
  return 1;
}

int TavPrefsMessageProcessor::shutdown(const NativeString& /*text*/) {
  prefs::PreferenceStore::destroyInstance();
  return 1;
}

MessageResult TavPrefsMessageProcessor::onGetValue(const NativeString& body) {
  return toResult(prefs::getValueCommand(body));
}

MessageResult TavPrefsMessageProcessor::onSetValue(const NativeString& body) {
  return toResult(prefs::setValueCommand(body));
}

MessageResult TavPrefsMessageProcessor::onClearValue(const NativeString& body) {
  return toResult(prefs::clearValueCommand(body));
}

MessageResult TavPrefsMessageProcessor::onSave(const NativeString& body) {
  return toResult(prefs::saveCommand(body));
}

MessageResult TavPrefsMessageProcessor::onClearPrefCache(const NativeString& body) {
  return toResult(prefs::clearPrefCacheCommand(body));
}

MessageResult TavPrefsMessageProcessor::onSetPersonGuid(const NativeString& body) {
  return toResult(prefs::setPersonGuidCommand(body));
}

MessageResult TavPrefsMessageProcessor::onGetLocalConfigXmlPath(const NativeString& body) {
  return toResult(prefs::getLocalConfigXmlPathCommand(body));
}
