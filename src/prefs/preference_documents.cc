#include "prefs/preference_documents.h"

#include "brumeutils/folder_paths.h"
#include "brumeutils/string_utils.h"
#include "platform/env.h"
#include "prefs/host_log.h"
#include "xml/xml_parser.h"

namespace prefs {
namespace {

constexpr uint32_t kLocalAppDataKind = 13;  // getFolderPath: the local application data
constexpr char16_t kBrumeFolder[] = u"/Varnell/Brume/";
constexpr char16_t kPrefsExtension[] = u".prefs";
constexpr char16_t kDamagedSuffix[] = u".damaged";
constexpr char16_t kEmptyDocument[] = u"<prefs></prefs>";
constexpr char16_t kRootQuery[] = u"/prefs";
constexpr char16_t kPropertyQuery[] = u"//prefs/property";
constexpr char16_t kRootPropertyPath[] = u"/prefs/property";
constexpr char16_t kPropertyName[] = u"property";
constexpr char16_t kKeyAttribute[] = u"key";

constexpr char16_t kNoAppDataFolder[] = u"Failed in getting path for appdata folder";
constexpr char16_t kFolderLine[] = u"getPrefsFilePath - %s";
constexpr char16_t kRefusedName[] =
    u"Refused preference document for application id '%s' and scope '%s': not a file name";
constexpr char16_t kUnreadableDocument[] = u"Could not read preference document %s";
constexpr char16_t kKeepDamagedFailed[] =
    u"Could not keep damaged preference document %s aside; it is not replaced";
constexpr char16_t kDamagedKept[] = u"Damaged preference document kept as %s";

// The document's path, or false when the folder is unknown or the names are refused.
bool documentPath(const NativeString& appID, const NativeString& scope, NativeString* path) {
  if (!isFileNameComponent(appID) || !isFileNameComponent(scope)) {
    hostLog(brume::kLogWarn, u"", kRefusedName, appID.c_str(), scope.c_str());
    return false;
  }
  NativeString folder;
  if (!getPrefsFilePath(folder)) return false;
  *path = folder + appID + u"." + scope + kPrefsExtension;
  return true;
}

bool fileExists(const NativeString& path) { return platform::env().exists(brume::toUtf8(path)); }

// Where a change starts from. A document that cannot be used (unparsable, or with another
// root, where a new property could never be read back) is replaced by a new one. A
// document that cannot be read at all is left alone and the change fails.
enum class OpenResult { kOpened, kReplacing, kFailed };

OpenResult openForEditing(const NativeString& path, brume::XMLParser& parser) {
  OpenResult result = OpenResult::kOpened;
  if (fileExists(path)) {
    if (parser.initWithXMLPath(path) && parser.nodeExistsXQuery(kRootQuery)) {
      return OpenResult::kOpened;
    }
    String bytes;
    if (!platform::env().readFile(brume::toUtf8(path), &bytes).isOk()) {
      hostLog(brume::kLogError, u"", kUnreadableDocument, path.c_str());
      return OpenResult::kFailed;
    }
    result = OpenResult::kReplacing;
  }
  return parser.initWithXMLString(kEmptyDocument) ? result : OpenResult::kFailed;
}

// Before a damaged document is replaced its bytes are kept beside it, so that the values
// it held are not lost for good.
bool keepDamagedAside(const NativeString& path) {
  const NativeString aside = path + kDamagedSuffix;
  if (!platform::env().copyFile(brume::toUtf8(path), brume::toUtf8(aside)).isOk()) {
    hostLog(brume::kLogError, u"", kKeepDamagedFailed, path.c_str());
    return false;
  }
  hostLog(brume::kLogWarn, u"", kDamagedKept, aside.c_str());
  return true;
}

// The first property of the root element with exactly |key|, compared as a value.
brume::XmlNode findProperty(brume::XMLParser& parser, const NativeString& key) {
  return parser.getNodeListByAttribute(kRootPropertyPath, kKeyAttribute, key).at(0);
}

}  // namespace

bool isFileNameComponent(const NativeString& name) {
  if (name == u"." || name == u"..") return false;
  return name.find_first_of(NativeString(u"/\\:\0", 4)) == NativeString::npos;
}

bool getPrefsFilePath(NativeString& folder) {
  NativeString appData;
  if (!brume::FileUtils::getFolderPath(kLocalAppDataKind, appData)) {
    hostLog(brume::kLogTrace, u"", kNoAppDataFolder);
    return false;
  }
  folder = appData + kBrumeFolder;
  hostLog(brume::kLogTrace, u"", kFolderLine, folder.c_str());
  return true;
}

bool loadPreferences(const NativeString& appID, const NativeString& scope, PreferenceMap& values) {
  // 1.-3. The document.
  NativeString path;
  if (!documentPath(appID, scope, &path) || !fileExists(path)) return false;
  brume::XMLParser parser;
  if (!parser.initWithXMLPath(path)) return false;

  // 4.-5. Every property of any prefs element, in document order: later keys win.
  long count = 0;
  brume::XmlNodeList list = parser.getNodeListForXQuery(kPropertyQuery, &count);
  if (!list) return false;
  for (long i = 0; i < count; ++i) {
    const brume::XmlMap attributes =
        parser.getAttrsMapOfNode(parser.getNodeAtIndexFromNodeList(list, i));
    const auto key = attributes.find(kKeyAttribute);
    NativeString value;
    parser.getTextAtIndexFromNodeList(list, i, value);
    values[key == attributes.end() ? NativeString() : key->second] = value;
  }
  return true;
}

bool storePreference(const NativeString& appID, const NativeString& scope, const NativeString& key,
                     const NativeString& value) {
  // 1.-2. The document, or a new one.
  NativeString path;
  if (!documentPath(appID, scope, &path)) return false;
  brume::XMLParser parser;
  const OpenResult opened = openForEditing(path, parser);
  if (opened == OpenResult::kFailed) return false;
  if (opened == OpenResult::kReplacing && !keepDamagedAside(path)) return false;

  // 3. An existing property keeps its place.
  brume::XmlNode property = findProperty(parser, key);
  if (property) {
    if (!parser.setTextOfNode(property, value)) return false;
  } else {
    // 4. A new key is appended.
    brume::XmlNode root;
    if (!parser.getRootNode(root) || !root ||
        !parser.createNodeWithNameAndValue(kPropertyName, value, property) ||
        !parser.addAttributeToNode(property, kKeyAttribute, key) ||
        !parser.addChildToNode(property, root)) {
      return false;
    }
  }

  // 5. Written whole or not at all.
  return parser.writeXMLToFile(path);
}

bool removePreference(const NativeString& appID, const NativeString& scope,
                      const NativeString& key) {
  NativeString path;
  if (!documentPath(appID, scope, &path)) return false;
  // A missing or damaged document holds no property to remove; neither is written.
  brume::XMLParser parser;
  const OpenResult opened = openForEditing(path, parser);
  if (opened != OpenResult::kOpened) return opened == OpenResult::kReplacing;
  brume::XmlNode property = findProperty(parser, key);
  if (!property) return true;
  return parser.deleteNode(property) && parser.writeXMLToFile(path);
}

}  // namespace prefs
