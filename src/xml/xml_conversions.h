#pragma once
// UTF-16 <-> UTF-8 for XMLParser operations: a failed conversion (only an allocation
// failure; invalid input becomes U+FFFD) throws DomError so that the operation reports it.
#include "brumeutils/string_utils.h"
#include "xml/xml_guard.h"

namespace brume {
namespace xml_detail {

inline String utf8Of(const NativeString& text, LogSink* sink) {
  String out;
  if (!StringUtils::NativeToUTF8(text, out, sink)) throw DomError{kComErrorOutOfMemory};
  return out;
}

inline NativeString nativeOf(const String& text) {
  NativeString out;
  if (!StringUtils::UTF8ToNative(text, out)) throw DomError{kComErrorOutOfMemory};
  return out;
}

}  // namespace xml_detail
}  // namespace brume
