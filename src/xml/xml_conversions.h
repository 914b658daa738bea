#pragma once
// UTF-16 <-> UTF-8 for XMLParser operations: a failed conversion (only an allocation
// failure; invalid input becomes U+FFFD) throws DomError so that the operation reports it.
#include <new>

#include "brumeutils/string_utils.h"
#include "brumeutils/utf.h"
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

// A zero-terminated text of the document, converted where it lies.
inline NativeString nativeOf(const char* text) {
  try {
    return utf8ToUtf16(text);
  } catch (const std::bad_alloc&) {
    throw DomError{kComErrorOutOfMemory};
  }
}

}  // namespace xml_detail
}  // namespace brume
