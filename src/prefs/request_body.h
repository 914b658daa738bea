#pragma once
// A request body: the XML document with root element "tavprefs" and one child element per
// argument. A body that does not parse reads as all elements empty; a missing element
// reads as empty text; of repeated elements the first counts.
#include "brumeutils/strings.h"
#include "xml/xml_parser.h"

namespace prefs {

// XPaths of the arguments.
extern const char16_t kArgAppID[];
extern const char16_t kArgKey[];
extern const char16_t kArgDefault[];
extern const char16_t kArgValue[];
extern const char16_t kArgEncrypted[];
extern const char16_t kArgPersist[];
extern const char16_t kArgGlobal[];
extern const char16_t kArgPersonGuid[];

class RequestBody {
 public:
  explicit RequestBody(const NativeString& body);
  RequestBody(const RequestBody&) = delete;
  RequestBody& operator=(const RequestBody&) = delete;

  // The element's text, empty when it is missing.
  NativeString text(const char16_t* query);
  // True exactly when the text is "true"; |whenEmpty| for a missing or empty element.
  bool flag(const char16_t* query, bool whenEmpty);

 private:
  brume::XMLParser parser_;
};

}  // namespace prefs
