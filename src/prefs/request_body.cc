#include "prefs/request_body.h"

namespace prefs {

const char16_t kArgAppID[] = u"//tavprefs/appID";
const char16_t kArgKey[] = u"//tavprefs/key";
const char16_t kArgDefault[] = u"//tavprefs/default";
const char16_t kArgValue[] = u"//tavprefs/value";
const char16_t kArgEncrypted[] = u"//tavprefs/encrypted";
const char16_t kArgPersist[] = u"//tavprefs/persist";
const char16_t kArgGlobal[] = u"//tavprefs/global";
const char16_t kArgPersonGuid[] = u"//tavprefs/pguid";

namespace {
constexpr char16_t kTrue[] = u"true";
}  // namespace

RequestBody::RequestBody(const NativeString& body) {
  // Not checked: an unparsable body simply has no elements.
  parser_.initWithXMLString(body);
}

NativeString RequestBody::text(const char16_t* query) {
  NativeString value;
  if (!parser_.isInitialized() || !parser_.stringValueForXQuery(query, value)) return u"";
  return value;
}

bool RequestBody::flag(const char16_t* query, bool whenEmpty) {
  const NativeString value = text(query);
  return value.empty() ? whenEmpty : value == kTrue;
}

}  // namespace prefs
