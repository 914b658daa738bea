#include "log/log_redaction.h"

#include <cstdint>
#include <string>

#include "brumeutils/log_levels.h"

namespace brume {
namespace {

constexpr char16_t kTokenStart[] = u"eyJ";
constexpr char16_t kTokenSecondPart[] = u".eyJ";
constexpr char16_t kMask[] = u"****";

// In this order.
constexpr const char16_t* kCredentialKeys[] = {
    u"proxyusername",  u"proxy-user",    u"proxyuser", u"user",      u"username",
    u"proxy-password", u"proxypassword", u"password",  u"proxypass",
};

bool holdsToken(const NativeString& message) {
  const size_t start = message.find(kTokenStart);
  return start != NativeString::npos && message.find(kTokenSecondPart, start) != NativeString::npos;
}

// ASCII letters only, so that every index of the copy is an index of the message.
NativeString asciiLowerCase(NativeString text) {
  for (char16_t& unit : text) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
  return text;
}

// Where the element whose text starts at |textAt| ends: at the closing tag that balances
// it, counting the same key's opening tags inside; an element left open ends at the
// last closing tag found. npos when no closing tag follows at all.
size_t elementEnd(const NativeString& lower, const NativeString& open, const NativeString& close,
                  size_t textAt) {
  size_t end = NativeString::npos;
  size_t cursor = textAt;
  for (int depth = 1; depth > 0;) {
    const size_t closeAt = lower.find(close, cursor);
    if (closeAt == NativeString::npos) break;
    const size_t openAt = lower.find(open, cursor);
    if (openAt < closeAt) {
      ++depth;
      cursor = openAt + open.size();
      continue;
    }
    --depth;
    end = closeAt;
    cursor = closeAt + close.size();
  }
  return end;
}

// Masks the text of every element of |key|. A closing tag with no opening tag before it
// encloses nothing and is passed over.
void maskElements(const NativeString& key, NativeString& message, NativeString& lower) {
  const NativeString open = u"<" + key + u">";
  const NativeString close = u"</" + key + u">";
  for (size_t openAt = lower.find(open); openAt != NativeString::npos;
       openAt = lower.find(open, openAt)) {
    const size_t textAt = openAt + open.size();
    const size_t end = elementEnd(lower, open, close, textAt);
    if (end == NativeString::npos) return;
    size_t closeAt = end;
    if (end > textAt) {
      message.replace(textAt, end - textAt, kMask);
      lower.replace(textAt, end - textAt, kMask);
      closeAt = textAt + std::char_traits<char16_t>::length(kMask);
    }
    openAt = closeAt + close.size();
  }
}

}  // namespace

int redactMessage(NativeString& message, int level) {
  // One branch-free pass, which the compiler does several units a step, tells whether
  // there is anything to look at: a token needs its "J", an element its '<'. Most lines
  // have neither and end here.
  uint16_t tag = 0;
  uint16_t tokenLetter = 0;
  for (const char16_t unit : message) {
    tag |= static_cast<uint16_t>(unit == u'<');
    tokenLetter |= static_cast<uint16_t>(unit == u'J');
  }
  if (tokenLetter && holdsToken(message)) {
    message = kTokenSkippedMessage;
    return kLogWarn;
  }
  if (!tag) return level;
  NativeString lower = asciiLowerCase(message);
  for (const char16_t* key : kCredentialKeys) maskElements(key, message, lower);
  return level;
}

}  // namespace brume
