#include "prefs/request_body.h"

#include <iterator>
#include <string_view>

namespace prefs {
namespace {

constexpr char kRootElement[] = "tavprefs";
constexpr char16_t kTrue[] = u"true";

// The element of each Arg, in the enumeration's order.
constexpr const char* kArgumentElements[] = {"appID",     "key",     "default", "value",
                                             "encrypted", "persist", "global",  "pguid"};

}  // namespace

RequestBody::RequestBody(const NativeString& body)
    : texts_(body, kRootElement, kArgumentElements, std::size(kArgumentElements)) {}

NativeString RequestBody::text(Arg arg) const {
  const NativeString* text = texts_.text(static_cast<size_t>(arg));
  if (text == nullptr) return NativeString();
  return text->substr(0, text->find(u'\0'));
}

const NativeString& RequestBody::name(Arg arg) const {
  static const NativeString kMissing;
  const NativeString* text = texts_.text(static_cast<size_t>(arg));
  if (text == nullptr || text->find(u'\0') != NativeString::npos) return kMissing;
  return *text;
}

bool RequestBody::flag(Arg arg, bool whenEmpty) const {
  const NativeString* text = texts_.text(static_cast<size_t>(arg));
  if (text == nullptr) return whenEmpty;
  const std::u16string_view value = std::u16string_view(*text).substr(0, text->find(u'\0'));
  return value.empty() ? whenEmpty : value == kTrue;
}

}  // namespace prefs
