#include "startup_document.h"

#include "extension_session.h"
#include "host_options.h"

namespace {

std::string element(const char* name, const std::string& value) {
  return std::string("<") + name + ">" + escapeXmlText(value) + "</" + name + ">";
}

}  // namespace

std::string escapeXmlText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string buildStartupDocument(const HostOptions& options) {
  const std::string appletDIR = options.appletDIR.empty() ? executableFolder() : options.appletDIR;
  return "<CommandLineArguments>" + element("appletID", options.appletID) +
         element("appletVersion", options.appletVersion) +
         element("appletInstanceID", options.appletInstanceID) + element("appletDIR", appletDIR) +
         element("isHighDPI", options.highDPI ? "1" : "0") + "</CommandLineArguments>";
}
