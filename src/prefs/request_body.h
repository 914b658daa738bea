#pragma once
// A request body: the XML document with root element "tavprefs" and one child element per
// argument, all read in one pass when the body is made (brume::ChildElementTexts), each by
// the rules of its XPath "//tavprefs/<argument>". A body that does not parse reads as all
// elements empty; a missing element reads as empty text; of repeated elements the first
// counts. The commands refuse a body over kLargestTextBytes before one is made.
#include <cstddef>

#include "brumeutils/strings.h"
#include "xml/child_element_texts.h"

namespace prefs {

enum class Arg { kAppID, kKey, kDefault, kValue, kEncrypted, kPersist, kGlobal, kPersonGuid };

class RequestBody {
 public:
  explicit RequestBody(const NativeString& body);
  RequestBody(const RequestBody&) = delete;
  RequestBody& operator=(const RequestBody&) = delete;

  // The element's text, empty when it is missing, as the parser reads it: a character
  // reference to U+0000 ends it, a lone surrogate reads as U+FFFD.
  NativeString text(Arg arg) const;
  // A text that is kept (application id, key, person GUID, a value to store): the
  // element's text, or empty when it holds U+0000 or is not well-formed UTF-16 (a lone
  // surrogate). Such a text would be stored changed, cut short at the NUL ("a&#0;b" would
  // write to "a") or with U+FFFD for the surrogate (so that "a" + U+D800 and "a" + U+DC00
  // would name one key), so it counts as missing. The reference lives as long as the body.
  const NativeString& name(Arg arg) const;
  // name(), moved out of the body (for a value that may be many megabytes: the caller holds
  // the one copy); the element reads as empty afterwards.
  NativeString takeName(Arg arg);
  // True exactly when the text is "true"; |whenEmpty| for a missing or empty element.
  bool flag(Arg arg, bool whenEmpty) const;

 private:
  brume::ChildElementTexts texts_;
};

}  // namespace prefs
