// preference_document: the input as a preference document, then GetValue, SetValue and
// ClearValue on it through the preference store (global values: scope "default").
//
// The input is written as "fuzz.default.prefs" in the documents' folder; then
//   1. GetValue of every key the document holds answers the document's value;
//   2. ClearValue of a key it does not hold leaves the file byte for byte;
//   3. SetValue of one key: one of the document's, chosen by the input's size, or a new one;
//   4. ClearValue of that key.
// A document with a "prefs" root keeps every other value through the write and the clear,
// as a save and a load of it keep them (a carriage return reads back as a line feed, see
// readDocument); properties inside the one written are part of its value and go with it.
// The key written reads back as written unless the document held it more than once. Any
// other document is kept aside as "<file>.damaged", byte for byte, before it is replaced by
// a document holding the value written alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brumeutils/string_utils.h"
#include "prefs/preference_documents.h"
#include "prefs/preference_store.h"
#include "support/fuzz_check.h"
#include "support/fuzz_files.h"
#include "support/fuzz_sandbox.h"
#include "xml/xml_parser.h"

namespace {

using prefs::PreferenceStore;

constexpr char16_t kAppID[] = u"fuzz";
constexpr char16_t kScope[] = u"default";
constexpr char kDocumentName[] = "/fuzz.default.prefs";
constexpr char16_t kSavedScope[] = u"saved";
constexpr char kSavedName[] = "/fuzz.saved.prefs";
constexpr char kDamagedSuffix[] = ".damaged";
constexpr char16_t kNewKey[] = u"fuzz.new-key";
constexpr char16_t kAbsentKey[] = u"fuzz.absent-key";
constexpr char16_t kWrittenValue[] = u"written <&> \"value\"\t";
constexpr char16_t kDefault[] = u"(fuzz default)";
constexpr char16_t kRootQuery[] = u"/prefs";
constexpr char16_t kAnyProperty[] = u"//prefs/property";
constexpr char16_t kPropertyInProperty[] = u"//property//property";
constexpr char16_t kKeyAttribute[] = u"key";

// Key -> value of every property of a document, the later of a key winning, as the
// documents' reader answers them; read here with the XML layer, apart from the reader.
using PreferenceMap = std::map<std::u16string, std::u16string>;

PreferenceMap valuesOf(const std::u16string& appID, const std::u16string& scope) {
  PreferenceMap values;
  NativeString path;
  if (!prefs::documentPath(appID, scope, &path)) return values;
  brume::XMLParser parser;
  if (!parser.initWithXMLPath(path)) return values;
  long count = 0;
  const brume::XmlNodeList list = parser.getNodeListForXQuery(u"/prefs/property", &count);
  for (long i = 0; i < count; ++i) {
    const brume::XmlNode node = parser.getNodeAtIndexFromNodeList(list, i);
    const brume::XmlMap attributes = parser.getAttrsMapOfNode(node);
    const auto found = attributes.find(u"key");
    const std::u16string key = found == attributes.end() ? std::u16string() : found->second;
    // A key that is not UTF-8 in the file reads here with U+FFFD in its place: no host can
    // name it, so it takes no part in the checks.
    if (key.find(u'\uFFFD') != std::u16string::npos) continue;
    NativeString text;
    parser.getTextOfNode(node, text);
    values[key] = text;
  }
  return values;
}

struct Document {
  std::string bytes;
  bool readable = false;                  // parses, with a "prefs" root
  PreferenceMap values;                   // as the documents' reader gives them
  PreferenceMap saved;                    // the same after a save and a load, unchanged
  std::vector<std::u16string> keys;       // of every property, in document order
  std::set<std::u16string> keysInValues;  // of properties inside another's value
};

// The keys of the properties |query| matches, in document order, as the documents' reader
// sees them (in UTF-16, so that two spellings of one key are one; no attribute is "").
std::vector<std::u16string> keysOf(const std::string& path, const char16_t* query) {
  std::vector<std::u16string> keys;
  brume::XMLParser parser;
  if (!parser.initWithXMLPath(brume::toNative(path))) return keys;
  long count = 0;
  const brume::XmlNodeList list = parser.getNodeListForXQuery(query, &count);
  for (long i = 0; i < count; ++i) {
    const brume::XmlMap attributes =
        parser.getAttrsMapOfNode(parser.getNodeAtIndexFromNodeList(list, i));
    const auto found = attributes.find(kKeyAttribute);
    keys.push_back(found == attributes.end() ? std::u16string() : found->second);
  }
  return keys;
}

// A save keeps neither character references nor the difference between whitespace-only
// texts written as such and as references, and a load normalises both (docs/xml.md): what
// a value is after any write is what it is after a save and a load of the document as it is.
Document readDocument(const std::string& path, std::string bytes) {
  Document document;
  document.bytes = std::move(bytes);
  brume::XMLParser parser;
  document.readable =
      parser.initWithXMLPath(brume::toNative(path)) && parser.nodeExistsXQuery(kRootQuery);
  document.values = valuesOf(kAppID, kScope);
  const std::string saved = fuzzsupport::enterSandbox().brumeFolder() + kSavedName;
  if (document.readable && parser.writeXMLToFile(brume::toNative(saved))) {
    document.saved = valuesOf(kAppID, kSavedScope);
    fuzzsupport::removeFile(saved);
  }
  document.keys = keysOf(path, kAnyProperty);
  const std::vector<std::u16string> inner = keysOf(path, kPropertyInProperty);
  document.keysInValues.insert(inner.begin(), inner.end());
  return document;
}

std::u16string get(const std::u16string& key) {
  std::u16string value;
  PreferenceStore::instance()->copyValue(kAppID, key, kDefault, value, false, true);
  return value;
}

// The key to write: one of the document's (not the empty one), or a new one.
std::u16string keyToWrite(const Document& document) {
  std::vector<std::u16string> keys;
  for (const auto& entry : document.values) {
    if (!entry.first.empty()) keys.push_back(entry.first);
  }
  const size_t index = document.bytes.size() % (keys.size() + 1);
  return index < keys.size() ? keys[index] : kNewKey;
}

// A property inside the one written is part of its value, and goes with it.
void checkOthersSurvive(const Document& before, const std::u16string& written) {
  for (const auto& entry : before.values) {
    const std::u16string& key = entry.first;
    if (key == written || before.keysInValues.count(key) != 0) continue;
    const auto saved = before.saved.find(key);
    FUZZ_CHECK(get(key) == (saved == before.saved.end() ? kDefault : saved->second),
               "a readable document's other values survive a write");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::enterSandbox();
  PreferenceStore::createInstance();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::Sandbox& sandbox = fuzzsupport::enterSandbox();
  sandbox.clearBrumeFolder();
  const std::string path = sandbox.brumeFolder() + kDocumentName;
  FUZZ_CHECK(fuzzsupport::writeFile(path, std::string(reinterpret_cast<const char*>(data), size)),
             "the sandbox takes the document");
  const Document before = readDocument(path, *fuzzsupport::readFile(path));
  PreferenceStore& store = *PreferenceStore::instance();

  // 1.
  for (const auto& [key, value] : before.values) {
    FUZZ_CHECK(get(key) == value, "GetValue answers the document's value");
  }
  // 2.
  if (before.values.count(kAbsentKey) == 0) {
    FUZZ_CHECK(store.clearValue(kAppID, kAbsentKey, false, true) == PreferenceStore::kWritten,
               "ClearValue of a key that is not there succeeds");
    FUZZ_CHECK(fuzzsupport::readFile(path) == before.bytes,
               "ClearValue of a key that is not there leaves the document byte for byte");
  }
  // 3.
  const std::u16string key = keyToWrite(before);
  const long held = std::count(before.keys.begin(), before.keys.end(), key);
  FUZZ_CHECK(
      store.setValue(kAppID, key, kWrittenValue, false, true, true) == PreferenceStore::kWritten,
      "SetValue on a document in a writable folder succeeds");
  const auto damaged = fuzzsupport::readFile(path + kDamagedSuffix);
  if (before.readable) {
    FUZZ_CHECK(!damaged, "a readable document is never kept aside as damaged");
    checkOthersSurvive(before, key);
    if (held <= 1) FUZZ_CHECK(get(key) == kWrittenValue, "a value written is read back");
  } else {
    FUZZ_CHECK(damaged == before.bytes, "a damaged document is kept aside byte for byte");
    const PreferenceMap after = valuesOf(kAppID, kScope);
    FUZZ_CHECK(after == PreferenceMap({{key, kWrittenValue}}),
               "a damaged document is replaced by one holding the value written alone");
  }
  // 4.
  FUZZ_CHECK(store.clearValue(kAppID, key, false, true) == PreferenceStore::kWritten,
             "ClearValue of a key written succeeds");
  if (before.readable) checkOthersSurvive(before, key);
  if (held == 0 || !before.readable) {
    FUZZ_CHECK(get(key) == kDefault, "a value cleared reads as the default");
  }
  return 0;
}
