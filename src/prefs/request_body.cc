#include "prefs/request_body.h"

#include <iterator>
#include <string_view>

#include "brumeutils/utf.h"
#include "config/host_log.h"

namespace prefs {
namespace {

constexpr char kRootElement[] = "tavprefs";
constexpr char16_t kTrue[] = u"true";

// The element of each Arg, in the enumeration's order.
constexpr const char* kArgumentElements[] = {"appID",     "key",     "default", "value",
                                             "encrypted", "persist", "global",  "pguid"};

// What the parser reads of a text: up to its first U+0000, lone surrogates as U+FFFD.
NativeString asParsed(const NativeString& text) {
  const std::u16string_view cut = std::u16string_view(text).substr(0, text.find(u'\0'));
  if (brume::isWellFormedUtf16(cut)) return NativeString(cut);
  return brume::utf8ToUtf16(brume::utf16ToUtf8(cut));
}

}  // namespace

RequestBody::RequestBody(const NativeString& body)
    : texts_(body, kRootElement, kArgumentElements, std::size(kArgumentElements)) {}

NativeString RequestBody::text(Arg arg) const {
  const NativeString* text = texts_.text(static_cast<size_t>(arg));
  if (text == nullptr) return NativeString();
  return asParsed(*text);
}

const NativeString& RequestBody::name(Arg arg) const {
  static const NativeString kMissing;
  const NativeString* text = texts_.text(static_cast<size_t>(arg));
  if (text == nullptr || text->find(u'\0') != NativeString::npos ||
      !brume::isWellFormedUtf16(*text)) {
    return kMissing;
  }
  return *text;
}

NativeString RequestBody::takeName(Arg arg) {
  if (name(arg).empty()) return NativeString();
  return texts_.take(static_cast<size_t>(arg));
}

bool RequestBody::flag(Arg arg, bool whenEmpty) const {
  const NativeString* text = texts_.text(static_cast<size_t>(arg));
  if (text == nullptr) return whenEmpty;
  const std::u16string_view value = std::u16string_view(*text).substr(0, text->find(u'\0'));
  return value.empty() ? whenEmpty : value == kTrue;
}

}  // namespace prefs
