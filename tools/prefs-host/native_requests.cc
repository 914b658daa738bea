#include "native_requests.h"

#include "extension_session.h"

namespace {

NativeString element(const char16_t* name, const NativeString& text) {
  return NativeString(u"<") + name + u">" + xmlText(text) + u"</" + name + u">";
}

NativeString scopeElements(bool global) {
  return NativeString(u"<encrypted>false</encrypted><global>") + (global ? u"true" : u"false") +
         u"</global>";
}

}  // namespace

NativeString xmlText(const NativeString& text) {
  NativeString escaped;
  escaped.reserve(text.size());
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
      case u'"':
        escaped += u"&quot;";
        break;
      case u'\'':
        escaped += u"&apos;";
        break;
      case u'\r':
        escaped += u"&#13;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

bool setPerson(ExtensionSession& session, const NativeString& guid) {
  return session.sendNative(u"SetPersonGuid",
                            u"<tavprefs>" + element(u"pguid", guid) + u"</tavprefs>") == u"Success";
}

NativeString getPlainValue(ExtensionSession& session, const NativeString& appID,
                           const NativeString& key, bool global) {
  return session.sendNative(u"GetValue", u"<tavprefs>" + element(u"appID", appID) +
                                             element(u"key", key) + scopeElements(global) +
                                             u"</tavprefs>");
}

NativeString setPlainValue(ExtensionSession& session, const NativeString& appID,
                           const NativeString& key, const NativeString& value, bool global) {
  return session.sendNative(u"SetValue", u"<tavprefs>" + element(u"appID", appID) +
                                             element(u"key", key) + element(u"value", value) +
                                             scopeElements(global) +
                                             u"<persist>true</persist></tavprefs>");
}
