#include "prefs/stored_documents.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "brumeutils/string_utils.h"
#include "brumeutils/utf.h"
#include "platform/env.h"
#include "prefs/document_names.h"
#include "xml/xml_parser.h"

namespace prefs {
namespace {

constexpr char kRootName[] = "prefs";
constexpr char kPropertyName[] = "property";
constexpr char kKeyAttribute[] = "key";

bool endsWith(const NativeString& text, const NativeString& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Splits the file name |name| into (application id, scope); false for a file that is not
// a document of |appID| (of any application when it is empty).
bool splitDocumentName(const NativeString& name, const NativeString& appID,
                       StoredDocument* document) {
  const NativeString extension = kDocumentExtension;
  if (!endsWith(name, extension)) return false;
  const NativeString stem = name.substr(0, name.size() - extension.size());
  size_t dot = NativeString::npos;
  if (!appID.empty()) {
    if (stem.size() <= appID.size() + 1 || stem.compare(0, appID.size(), appID) != 0 ||
        stem[appID.size()] != u'.') {
      return false;
    }
    dot = appID.size();
  } else {
    dot = stem.rfind(u'.');
    if (dot == NativeString::npos) return false;
  }
  document->appID = stem.substr(0, dot);
  document->scope = stem.substr(dot + 1);
  return !document->appID.empty() && !document->scope.empty() &&
         isFileNameComponent(document->appID) && isFileNameComponent(document->scope);
}

bool listedBefore(const StoredDocument& a, const StoredDocument& b) {
  if (a.appID != b.appID) return a.appID < b.appID;
  const bool aGlobal = a.scope == kGlobalScope;
  const bool bGlobal = b.scope == kGlobalScope;
  if (aGlobal != bGlobal) return aGlobal;
  return a.scope < b.scope;
}

}  // namespace

DocumentState readDocumentKeys(const NativeString& path, std::vector<NativeString>* keys) {
  brume::XMLParser parser;
  switch (parser.loadXMLFile(path)) {
    case brume::XmlFileStatus::kLoaded:
      break;
    case brume::XmlFileStatus::kMissing:
    case brume::XmlFileStatus::kUnreadable:
      return DocumentState::kUnreadable;
    case brume::XmlFileStatus::kUnparsable:
      return DocumentState::kDamaged;
  }
  brume::XmlNode root;
  parser.getRootNode(root);
  if (!root || std::strcmp(root.native().name(), kRootName) != 0) return DocumentState::kDamaged;
  std::set<NativeString> seen;
  for (pugi::xml_node property = root.native().child(kPropertyName); property;
       property = property.next_sibling(kPropertyName)) {
    NativeString key = brume::generalizedUtf8ToUtf16(property.attribute(kKeyAttribute).value());
    if (seen.insert(key).second) keys->push_back(std::move(key));
  }
  return DocumentState::kRead;
}

bool listStoredDocuments(const NativeString& appID, std::vector<StoredDocument>* documents) {
  NativeString folder;
  if (!getPrefsFilePath(folder)) return false;
  const std::string folderPath = brume::toUtf8(folder);
  platform::Env& env = platform::env();
  if (env.pathInfo(folderPath).type == platform::PathType::kMissing) return true;
  std::vector<std::string> names;
  if (!env.listDirectory(folderPath, &names)) return false;
  for (const std::string& name : names) {
    StoredDocument document;
    if (!brume::isWellFormedUtf8(name) ||
        !splitDocumentName(brume::toNative(name), appID, &document)) {
      continue;
    }
    if (env.pathInfo(folderPath + name).type != platform::PathType::kFile) continue;
    document.state = readDocumentKeys(folder + brume::toNative(name), &document.keys);
    documents->push_back(std::move(document));
  }
  std::sort(documents->begin(), documents->end(), listedBefore);
  return true;
}

}  // namespace prefs
