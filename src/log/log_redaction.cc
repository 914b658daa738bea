#include "log/log_redaction.h"

#include "brumeutils/log_levels.h"

namespace brume {
namespace {

constexpr char16_t kTokenStart[] = u"eyJ";
constexpr char16_t kTokenSecondPart[] = u".eyJ";
constexpr char16_t kMask[] = u"****";

// In this order; only the first element of each key is masked.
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

void maskFirstElement(const NativeString& key, NativeString& message, NativeString& lower) {
  const NativeString open = u"<" + key + u">";
  const NativeString close = u"</" + key + u">";
  const size_t openAt = lower.find(open);
  const size_t closeAt = lower.find(close);
  if (openAt == NativeString::npos || closeAt == NativeString::npos) return;
  const size_t textAt = openAt + open.size();
  // A closing tag before the opening one encloses nothing.
  if (closeAt <= textAt) return;
  message.replace(textAt, closeAt - textAt, kMask);
  lower.replace(textAt, closeAt - textAt, kMask);
}

}  // namespace

int redactMessage(NativeString& message, int level) {
  if (holdsToken(message)) {
    message = kTokenSkippedMessage;
    return kLogWarn;
  }
  // Without a '<' there is no element to mask: most lines end here.
  if (message.find(u'<') == NativeString::npos) return level;
  NativeString lower = asciiLowerCase(message);
  for (const char16_t* key : kCredentialKeys) maskFirstElement(key, message, lower);
  return level;
}

}  // namespace brume
