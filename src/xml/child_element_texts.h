#pragma once
// ChildElementTexts: the texts of chosen child elements of a small document (a request
// body), all read in one pass. For each wanted name the rules are those of
// stringValueForXQuery("//<parent>/<name>"): the first element of that name whose parent
// is an element named |parent| counts, in document order; its text is the text of all
// its descendants; a document that does not parse (or that XMLParser refuses) has none.
//
// The differences: a character reference to U+0000 stays in the text as a NUL character
// (character_references.h), where the parser's texts end, and a lone surrogate (in the
// body, or a reference to one) stays as it is, where the parser's texts have U+FFFD; so
// that a caller can tell "a&#0;b" from "a", or "a" + U+D800 from "a" + U+DC00, and refuse
// such a text. A body of the plain shape hosts send is read
// without the parser (flat_child_texts.h), with the same result.
#include <array>
#include <optional>

#include "brumeutils/strings.h"

namespace brume {

class ChildElementTexts {
 public:
  // As many names as a body has arguments, at most.
  static constexpr size_t kMostNames = 16;

  // |parent| and the |count| |names| are UTF-8 element names.
  // REQUIRES: |names| outlives this object; |count| <= kMostNames.
  ChildElementTexts(const NativeString& xml, const char* parent, const char* const* names,
                    size_t count);

  // The text of the element named names[index]; null when the document has none.
  const NativeString* text(size_t index) const;
  // Moves that text out (a value may be many megabytes, and its caller may be done with
  // the body); the element reads as empty afterwards. Empty when the document has none.
  NativeString take(size_t index);

 private:
  void read(const NativeString& xml, const char* parent);

  const char* const* names_;
  size_t count_;
  std::array<std::optional<NativeString>, kMostNames> texts_;  // the first |count_| are used
};

}  // namespace brume
