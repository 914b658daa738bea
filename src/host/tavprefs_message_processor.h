#pragma once
// TavPrefsMessageProcessor: the extension's message processor, the default processor of
// the extension and the only one. Its seven handlers forward the request body to the
// preference commands of src/prefs/ and hand their answers back.
#include "host/applet_message_manager.h"

class TavPrefsMessageProcessor : public AppletMessageManager {
 public:
  TavPrefsMessageProcessor() = default;
  ~TavPrefsMessageProcessor() override = default;

  // Runs the base initialisation, gives the preference service the host's logging
  // function, creates the preference store and registers the seven commands. Returns 0
  // when the base initialisation fails, otherwise 1.
  int initWithParams(const NativeString& initXml, const HostInitRecord* record) override;
  // Destroys the preference store (queued writes are dropped unexecuted), so that a later
  // initialisation creates a new one. Returns 1.
  int shutdown(const NativeString& text) override;

 private:
  // In registration order.
  MessageResult onGetValue(NativeString body);
  MessageResult onSetValue(NativeString body);
  MessageResult onClearValue(NativeString body);
  MessageResult onSave(NativeString body);
  MessageResult onClearPrefCache(NativeString body);
  MessageResult onSetPersonGuid(NativeString body);
  MessageResult onGetLocalConfigXmlPath(NativeString body);
};
