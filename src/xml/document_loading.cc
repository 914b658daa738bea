#include "xml/document_loading.h"

#include "platform/env.h"
#include "xml/xml_conversions.h"
#include "xml/xml_parse_options.h"

namespace brume {
namespace xml_detail {
namespace {

constexpr unsigned char kUtf8Bom[] = {0xEF, 0xBB, 0xBF};

// The file's bytes read as UTF-8 text: the byte-order mark dropped, ill-formed sequences
// as U+FFFD.
NativeString readAsUtf8Text(const String& bytes) {
  const bool bom =
      bytes.size() >= 3 && bytes.compare(0, 3, reinterpret_cast<const char*>(kUtf8Bom), 3) == 0;
  return nativeOf(bom ? bytes.substr(3) : bytes);
}

// No file can be at a path that names nothing, or whose folder part is not a folder.
bool isMissing(const platform::Status& status) {
  return status.kind() == platform::ErrorKind::kNotFound ||
         status.kind() == platform::ErrorKind::kNotADirectory;
}

// Reads |file| whole when it holds at most |maxFileBytes|: one byte past the limit is
// read, so that a longer file is seen without reading it whole.
platform::Status readBounded(const String& file, uint64_t maxFileBytes, String* bytes) {
  platform::Status status = platform::env().readFile(file, bytes, maxFileBytes + 1);
  if (status && bytes->size() > maxFileBytes) {
    bytes->clear();
    status =
        platform::Status::error(platform::ErrorKind::kIoError, platform::errorCodeFileTooLarge());
  }
  return status;
}

}  // namespace

bool parseInto(DocumentState& state, String&& bytes, pugi::xml_encoding encoding) {
  state.buffer = std::move(bytes);
  const pugi::xml_parse_result result = state.document.load_buffer_inplace(
      &state.buffer[0], state.buffer.size(), kParseOptions, encoding);
  if (result.status == pugi::status_out_of_memory) throw DomError{kComErrorOutOfMemory};
  return result && isAcceptedDocument(state.document);
}

XmlFileStatus loadFileInto(DocumentState& state, const String& path, uint64_t maxFileBytes,
                           int* systemError, LogSink* sink) {
  // 1. Read the file (one open; a missing one is told apart by the read itself) and parse
  //    it as a document.
  String bytes;
  platform::Status status = readBounded(path, maxFileBytes, &bytes);
  *systemError = status.code();
  if (!status) return isMissing(status) ? XmlFileStatus::kMissing : XmlFileStatus::kUnreadable;
  if (parseInto(state, std::move(bytes), pugi::encoding_auto)) return XmlFileStatus::kLoaded;
  // 2. Otherwise read it as UTF-8 text and parse that text. The parse above worked in
  //    place, so the bytes are read once more.
  status = readBounded(path, maxFileBytes, &bytes);
  *systemError = status.code();
  if (!status) return XmlFileStatus::kUnreadable;
  return parseInto(state, utf8Of(readAsUtf8Text(bytes), sink), pugi::encoding_utf8)
             ? XmlFileStatus::kLoaded
             : XmlFileStatus::kUnparsable;
}

}  // namespace xml_detail
}  // namespace brume
