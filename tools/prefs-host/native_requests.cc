#include "native_requests.h"

#include "extension_session.h"
#include "xml_text.h"

namespace {

NativeString scopeElements(bool global) {
  return NativeString(u"<encrypted>false</encrypted><global>") + (global ? u"true" : u"false") +
         u"</global>";
}

}  // namespace

bool setPerson(ExtensionSession& session, const NativeString& guid) {
  return session.sendNative(u"SetPersonGuid", u"<tavprefs>" + xmlElement(u"pguid", guid) +
                                                  u"</tavprefs>") == u"Success";
}

NativeString getPlainValue(ExtensionSession& session, const NativeString& appID,
                           const NativeString& key, bool global) {
  return session.sendNative(u"GetValue", u"<tavprefs>" + xmlElement(u"appID", appID) +
                                             xmlElement(u"key", key) + scopeElements(global) +
                                             u"</tavprefs>");
}

NativeString setPlainValue(ExtensionSession& session, const NativeString& appID,
                           const NativeString& key, const NativeString& value, bool global) {
  return session.sendNative(u"SetValue", u"<tavprefs>" + xmlElement(u"appID", appID) +
                                             xmlElement(u"key", key) + xmlElement(u"value", value) +
                                             scopeElements(global) +
                                             u"<persist>true</persist></tavprefs>");
}
