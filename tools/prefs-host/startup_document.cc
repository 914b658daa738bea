#include "startup_document.h"

#include "extension_session.h"
#include "host_options.h"
#include "xml_text.h"

std::string buildStartupDocument(const HostOptions& options) {
  const std::string appletDIR = options.appletDIR.empty() ? executableFolder() : options.appletDIR;
  return "<CommandLineArguments>" + xmlElement("appletID", options.appletID) +
         xmlElement("appletVersion", options.appletVersion) +
         xmlElement("appletInstanceID", options.appletInstanceID) +
         xmlElement("appletDIR", appletDIR) + xmlElement("isHighDPI", options.highDPI ? "1" : "0") +
         "</CommandLineArguments>";
}
