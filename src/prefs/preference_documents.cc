#include "prefs/preference_documents.h"

#include <cstring>
#include <optional>

#include "brumeutils/string_utils.h"
#include "config/host_log.h"
#include "platform/env.h"
#include "prefs/damaged_copies.h"
#include "prefs/document_lock.h"
#include "prefs/held_lines.h"
#include "xml/document_value_reader.h"
#include "xml/xml_parser.h"

namespace prefs {
namespace {

constexpr char16_t kEmptyDocument[] = u"<prefs></prefs>";
constexpr char kRootName[] = "prefs";
constexpr char kPropertyName[] = "property";
constexpr char kKeyAttribute[] = "key";
constexpr char16_t kPropertyElement[] = u"property";
constexpr char16_t kKeyAttributeName[] = u"key";

constexpr char16_t kUnreadableDocument[] = u"Could not read preference document %s";
constexpr char16_t kLockFailed[] = u"Could not lock preference document %s; it is not changed";
constexpr char16_t kDamagedKept[] = u"Damaged preference document kept as %s";

// The root element when it is `prefs`, else an empty node.
brume::XmlNode prefsRoot(brume::XMLParser& parser) {
  brume::XmlNode root;
  parser.getRootNode(root);
  if (root && std::strcmp(root.native().name(), kRootName) == 0) return root;
  return brume::XmlNode();
}

bool hasPrefsRoot(brume::XMLParser& parser) { return static_cast<bool>(prefsRoot(parser)); }

// The properties of |key| (see the header), in document order: one pass over the root's
// children, the key compared in UTF-8.
brume::XmlNodeList propertiesOf(brume::XMLParser& parser, const NativeString& key) {
  return parser.getChildElementsByAttribute(prefsRoot(parser), kPropertyName, kKeyAttribute,
                                            brume::toUtf8(key));
}

// Where a change starts from. A document that cannot be used (unparsable, or with another
// root, where a new property could never be read back) is replaced by a new one. A
// document that cannot be read at all is left alone and the change fails.
enum class Opened { kDocument, kNew, kReplacing, kFailed };

Opened startEmpty(brume::XMLParser& parser, Opened how) {
  return parser.initWithXMLString(kEmptyDocument) ? how : Opened::kFailed;
}

Opened openForEditing(const NativeString& path, brume::XMLParser& parser, HeldLines& lines) {
  switch (parser.loadXMLFile(path)) {
    case brume::XmlFileStatus::kLoaded:
      return hasPrefsRoot(parser) ? Opened::kDocument : startEmpty(parser, Opened::kReplacing);
    case brume::XmlFileStatus::kMissing:
      return startEmpty(parser, Opened::kNew);
    case brume::XmlFileStatus::kUnparsable:
      return startEmpty(parser, Opened::kReplacing);
    case brume::XmlFileStatus::kUnreadable:
      break;
  }
  lines.host(brume::kLogError, kUnreadableDocument, path.c_str());
  return Opened::kFailed;
}

bool appendProperty(brume::XMLParser& parser, const NativeString& key, const NativeString& value) {
  brume::XmlNode root;
  brume::XmlNode property;
  return parser.getRootNode(root) && root &&
         parser.createNodeWithNameAndValue(kPropertyElement, value, property) &&
         parser.addAttributeToNode(property, kKeyAttributeName, key) &&
         parser.addChildToNode(property, root);
}

// The read, change and write of storePreference under the lock; what they log is held in |lines|.
// REQUIRES: the document's lock held.
bool storeLocked(const NativeString& path, const NativeString& key, const NativeString& value,
                 HeldLines& lines) {
  // 2. The document, or a new one; a damaged one is kept beside it first.
  brume::XMLParser parser(&lines);
  const Opened opened = openForEditing(path, parser, lines);
  if (opened == Opened::kFailed) return false;
  if (opened == Opened::kReplacing) {
    const std::optional<NativeString> aside = keepDamagedCopy(path, lines);
    if (!aside) return false;
    lines.host(brume::kLogWarn, kDamagedKept, aside->c_str());
  }
  // 3. Every property of the key keeps its place and takes the value.
  const brume::XmlNodeList properties = propertiesOf(parser, key);
  for (long i = 0; i < properties.size(); ++i) {
    if (!parser.setTextOfNode(properties.at(i), value)) return false;
  }
  // 4. A new key is appended.
  if (!properties && !appendProperty(parser, key, value)) return false;
  // 5. Written whole or not at all, the owner's alone from the first byte.
  return parser.writeXMLToFile(path, platform::Access::kOwnerOnly);
}

// removePreference's change; what it logs is held in |lines|.
// REQUIRES: the document's lock held.
bool removeLocked(const NativeString& path, const NativeString& key, HeldLines& lines) {
  brume::XMLParser parser(&lines);
  const Opened opened = openForEditing(path, parser, lines);
  if (opened != Opened::kDocument) return opened != Opened::kFailed;
  const brume::XmlNodeList properties = propertiesOf(parser, key);
  if (!properties) return true;
  for (long i = 0; i < properties.size(); ++i) {
    if (!parser.deleteNode(properties.at(i))) return false;
  }
  return parser.writeXMLToFile(path, platform::Access::kOwnerOnly);
}

// Whether the document holds a property of |key| that a removal would take; an unusable
// document holds none, an unreadable one fails the removal (*failed).
bool holdsRemovableProperty(const NativeString& path, const NativeString& key, bool* failed) {
  HeldLines lines;  // no lock is held: sent at once
  brume::XMLParser parser(&lines);
  const Opened opened = openForEditing(path, parser, lines);
  lines.send();
  *failed = opened == Opened::kFailed;
  return opened == Opened::kDocument && propertiesOf(parser, key);
}

}  // namespace

bool readPreference(const NativeString& appID, const NativeString& scope, const NativeString& key,
                    NativeString& value) {
  // 1.-3. The document, read without a lock: a change replaces it in one rename.
  NativeString path;
  if (!documentPath(appID, scope, &path)) return false;
  // 4.-5. The later of two properties of one key wins; only its text is converted.
  const brume::ChildTextQuery query{kRootName, kPropertyName, kKeyAttribute, brume::toUtf8(key)};
  bool found = false;
  brume::readLastChildText(path, query, value, found);
  return found;
}

bool storePreference(const NativeString& appID, const NativeString& scope, const NativeString& key,
                     const NativeString& value) {
  // 1. The document's path.
  NativeString path;
  if (!documentPath(appID, scope, &path)) return false;
  // A fresh profile has no folder yet: the first write makes it.
  if (!makeDocumentsFolder(path)) return false;
  HeldLines lines;
  bool written = false;
  {
    DocumentLock lock(brume::toUtf8(path));
    if (!lock.held()) {
      hostLog(brume::kLogError, u"", kLockFailed, path.c_str());
      return false;
    }
    written = storeLocked(path, key, value, lines);
  }
  lines.send();
  return written;
}

bool removePreference(const NativeString& appID, const NativeString& scope,
                      const NativeString& key) {
  NativeString path;
  if (!documentPath(appID, scope, &path)) return false;
  // A missing or damaged document, or one without the key, is neither locked nor written.
  bool failed = false;
  if (!holdsRemovableProperty(path, key, &failed)) return !failed;
  HeldLines lines;
  bool removed = false;
  {
    DocumentLock lock(brume::toUtf8(path));
    if (!lock.held()) {
      hostLog(brume::kLogError, u"", kLockFailed, path.c_str());
      return false;
    }
    removed = removeLocked(path, key, lines);
  }
  lines.send();
  return removed;
}

}  // namespace prefs
