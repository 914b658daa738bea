#include "xml_line_ends.h"

namespace fuzzsupport {

std::u16string afterXmlLoad(const std::u16string& text) {
  std::u16string loaded;
  loaded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r') {
      loaded += text[i];
    } else if (i + 1 == text.size() || text[i + 1] != u'\n') {
      loaded += u'\n';
    }
  }
  return loaded;
}

}  // namespace fuzzsupport
