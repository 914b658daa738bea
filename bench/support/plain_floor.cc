#include "support/plain_floor.h"

#include <pugixml.hpp>

#include <cstring>
#include <memory>

#include "platform/env.h"

namespace bench {
namespace {

constexpr char kTemporarySuffix[] = ".floor-tmp";

struct StringWriter : pugi::xml_writer {
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
  std::string text;
};

bool parse(const std::string& path, std::string* bytes, pugi::xml_document* document) {
  if (!platform::defaultEnv().readFile(path, bytes)) return false;
  return static_cast<bool>(document->load_buffer_inplace(&(*bytes)[0], bytes->size()));
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

bool floorGetValue(const std::string& path, const std::string& key, std::string* value) {
  std::string bytes;
  pugi::xml_document document;
  if (!parse(path, &bytes, &document)) return false;
  const char* found = nullptr;
  for (pugi::xml_node property = document.document_element().child("property"); property;
       property = property.next_sibling("property")) {
    if (std::strcmp(property.attribute("key").value(), key.c_str()) == 0) {
      found = property.text().get();
    }
  }
  if (found == nullptr) return false;
  *value = found;
  return true;
}

bool floorSetValue(const std::string& path, const std::string& key, const std::string& value) {
  platform::Env& env = platform::defaultEnv();
  std::string bytes;
  pugi::xml_document document;
  if (!parse(path, &bytes, &document)) return false;
  bool changed = false;
  for (pugi::xml_node property = document.document_element().child("property"); property;
       property = property.next_sibling("property")) {
    if (std::strcmp(property.attribute("key").value(), key.c_str()) == 0) {
      changed = property.text().set(value.c_str()) || changed;
    }
  }
  if (!changed) return false;
  StringWriter out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);

  const std::string temporary = path + kTemporarySuffix;
  std::unique_ptr<platform::WritableFile> file;
  return env.openWritable(temporary, platform::OpenMode::kTruncate, &file) &&
         file->append(out.text) && file->sync() && file->close() && env.rename(temporary, path) &&
         env.syncDirectory(folderOf(path));
}

}  // namespace bench
