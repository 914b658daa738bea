#pragma once
// A request body: the XML document with root element "tavprefs" and one child element per
// argument, all read in one pass when the body is made (brume::ChildElementTexts), each by
// the rules of its XPath "//tavprefs/<argument>". A body that does not parse reads as all
// elements empty; a missing element reads as empty text; of repeated elements the first
// counts.
#include "brumeutils/strings.h"
#include "xml/child_element_texts.h"

namespace prefs {

enum class Arg { kAppID, kKey, kDefault, kValue, kEncrypted, kPersist, kGlobal, kPersonGuid };

class RequestBody {
 public:
  explicit RequestBody(const NativeString& body);
  RequestBody(const RequestBody&) = delete;
  RequestBody& operator=(const RequestBody&) = delete;

  // The element's text, empty when it is missing. A character reference to U+0000 ends
  // it, as it ends every text the parser reads.
  NativeString text(Arg arg) const;
  // A name (application id, key, person GUID): the element's text, or empty when a
  // character reference put U+0000 in it. Such a name would be cut short at the NUL and
  // name another document or key ("a&#0;b" would write to "a"), so it counts as missing.
  // The reference lives as long as the body.
  const NativeString& name(Arg arg) const;
  // True exactly when the text is "true"; |whenEmpty| for a missing or empty element.
  bool flag(Arg arg, bool whenEmpty) const;

 private:
  brume::ChildElementTexts texts_;
};

}  // namespace prefs
