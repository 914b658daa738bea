#pragma once
// Loading a document file into a DocumentState, shared by XMLParser and the readers that
// need no XMLParser (document_value_reader.h): one read, parsed in place, and when that
// does not parse, a second read taken as UTF-8 text.
#include <cstdint>

#include <pugixml.hpp>

#include "brumeutils/strings.h"
#include "brumeutils/utility_log_sink.h"
#include "xml/xml_document_state.h"
#include "xml/xml_parser.h"

namespace brume {
namespace xml_detail {

// Parses |bytes| (a whole document) in place into |state|, which keeps them. False when it
// does not parse or is a document the layer refuses (a DOCTYPE, not one root element).
// Throws DomError when memory runs out.
bool parseInto(DocumentState& state, String&& bytes, pugi::xml_encoding encoding);

// Reads the file at |path| (UTF-8) and parses it into |state|: as a document (its encoding
// from its byte-order mark or declaration), else as UTF-8 text. A file longer than
// |maxFileBytes| is not read whole and counts as unreadable. |systemError| gets the
// error number of the latest file access (0 when it worked). Logs nothing; |sink| only
// takes a conversion's allocation failure. Throws DomError when memory runs out.
XmlFileStatus loadFileInto(DocumentState& state, const String& path, uint64_t maxFileBytes,
                           int* systemError, LogSink* sink);

}  // namespace xml_detail
}  // namespace brume
