#include "host/tavprefs_message_processor.h"

#include <utility>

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

MessageResult TavPrefsMessageProcessor::onGetValue(NativeString body) {
  return toResult(prefs::getValueCommand(std::move(body)));
}

MessageResult TavPrefsMessageProcessor::onSetValue(NativeString body) {
  return toResult(prefs::setValueCommand(std::move(body)));
}

MessageResult TavPrefsMessageProcessor::onClearValue(NativeString body) {
  return toResult(prefs::clearValueCommand(std::move(body)));
}

MessageResult TavPrefsMessageProcessor::onSave(NativeString body) {
  return toResult(prefs::saveCommand(std::move(body)));
}

MessageResult TavPrefsMessageProcessor::onClearPrefCache(NativeString body) {
  return toResult(prefs::clearPrefCacheCommand(std::move(body)));
}

MessageResult TavPrefsMessageProcessor::onSetPersonGuid(NativeString body) {
  return toResult(prefs::setPersonGuidCommand(std::move(body)));
}

MessageResult TavPrefsMessageProcessor::onGetLocalConfigXmlPath(NativeString body) {
  return toResult(prefs::getLocalConfigXmlPathCommand(std::move(body)));
}
