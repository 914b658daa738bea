#pragma once
// XML character data and elements of the requests and the start-up document prefs-host
// builds, in UTF-8 (std::string) or in UTF-16 (NativeString): one escaping for both.
#include <string>

#include "brumeutils/strings.h"

// |text| as XML character data: &, <, >, " and ' as entities; with |keepCarriageReturns| a
// CR as "&#13;" too, which the XML reader would otherwise read as a line feed.
template <typename Char>
std::basic_string<Char> xmlCharacterData(const std::basic_string<Char>& text,
                                         bool keepCarriageReturns) {
  auto append = [](std::basic_string<Char>& out, const char* ascii) {
    for (; *ascii != '\0'; ++ascii) out += static_cast<Char>(*ascii);
  };
  std::basic_string<Char> escaped;
  escaped.reserve(text.size());
  for (const Char c : text) {
    switch (c) {
      case Char('&'):
        append(escaped, "&amp;");
        break;
      case Char('<'):
        append(escaped, "&lt;");
        break;
      case Char('>'):
        append(escaped, "&gt;");
        break;
      case Char('"'):
        append(escaped, "&quot;");
        break;
      case Char('\''):
        append(escaped, "&apos;");
        break;
      case Char('\r'):
        if (keepCarriageReturns) {
          append(escaped, "&#13;");
          break;
        }
        escaped += c;
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The UTF-8 texts of the commands and the start-up document.
inline std::string escapeXmlText(const std::string& text) {
  return xmlCharacterData(text, /*keepCarriageReturns=*/false);
}

// The UTF-16 texts of export and import, each read back exactly as written.
inline NativeString xmlText(const NativeString& text) {
  return xmlCharacterData(text, /*keepCarriageReturns=*/true);
}

// <name>|text| as character data</name>.
inline std::string xmlElement(const char* name, const std::string& text) {
  return std::string("<") + name + ">" + escapeXmlText(text) + "</" + name + ">";
}
inline NativeString xmlElement(const char16_t* name, const NativeString& text) {
  return NativeString(u"<") + name + u">" + xmlText(text) + u"</" + name + u">";
}
