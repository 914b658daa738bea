#include "prefs/document_names.h"

#include <iterator>
#include <mutex>
#include <string>

#include "brumeutils/folder_paths.h"
#include "brumeutils/string_utils.h"
#include "config/host_log.h"
#include "platform/env.h"
#include "platform/path.h"
#include "util/file_utils.h"

namespace prefs {
namespace {

// The documents' folder below the local application data: the maker's, then the product's.
constexpr char16_t kMakerFolder[] = u"Varnell";
constexpr char16_t kBrumeFolder[] = u"Brume";
// Room for the folder in a path buffer: the local application-data folder is refused at
// 260 units, and the two folder names follow, each after a separator, and one more.
constexpr size_t kLongestFolder = 260 + std::size(kMakerFolder) + std::size(kBrumeFolder) + 2;
// The longest file name of the file systems the documents live on (bytes; UTF-16 units
// on Windows, never more than the UTF-8 bytes).
constexpr size_t kLongestFileName = 255;
// The most a change adds to a document's name for a file beside it: the temporary copy's
// ".tmp-<process id>-<counter>" (two numbers of up to ten digits); the lock's ".lock" and
// a damaged copy's ".damaged-<n>" are shorter.
constexpr size_t kLongestCompanionSuffix = 26;
constexpr size_t kLongestDocumentName = kLongestFileName - kLongestCompanionSuffix;
// What a document's name holds beside its scope at the least: "a." and ".prefs".
constexpr size_t kShortestNameAroundScope = 8;

// Characters that no Windows file name may hold ("/", "\" and ":" among them): a
// document must be one that both systems can keep.
constexpr char16_t kForbiddenCharacters[] = u"/\\:<>\"|?*";
// Names that stand for devices on Windows, alone or before an extension, in any case.
constexpr const char16_t* kDeviceNames[] = {u"CON", u"PRN", u"AUX", u"NUL"};
constexpr const char16_t* kNumberedDeviceNames[] = {u"COM", u"LPT"};

constexpr char16_t kNoAppDataFolder[] = u"Failed in getting path for appdata folder";
constexpr char16_t kFolderLine[] = u"getPrefsFilePath - %s";
constexpr char16_t kNoFolder[] = u"Could not make the preference folder %s";
constexpr char16_t kRefusedName[] =
    u"Refused preference document for application id '%s' and scope '%s': not a file name";

// The documents' folder as last made from the local application-data folder, which the
// Env is asked for on every operation: a changed environment or known folder gives a
// changed answer, and the folder is made again from it.
struct FolderMemo {
  std::mutex mu;
  bool valid = false;
  std::string appData;
  bool found = false;
  NativeString folder;
};

FolderMemo& folderMemo() {
  static FolderMemo* const memo = new FolderMemo();  // never destroyed: used while exiting
  return *memo;
}

// getPrefsFilePath into |out|, which may have room reserved for more.
bool prefsFolderInto(NativeString& out) {
  std::string appData;
  bool found = static_cast<bool>(
      platform::env().knownFolder(platform::KnownFolder::kLocalAppData, &appData));
  const size_t start = out.size();
  if (found) {
    FolderMemo& memo = folderMemo();
    std::lock_guard<std::mutex> hold(memo.mu);
    if (!memo.valid || memo.appData != appData) {
      NativeString native;
      memo.found = brume::FileUtils::shellFolderPathOf(appData, native);
      memo.folder.clear();
      if (memo.found) {
        memo.folder = platform::joinPath(platform::joinPath(native, kMakerFolder), kBrumeFolder);
        memo.folder.append(1, static_cast<char16_t>(platform::pathSeparator()));
      }
      memo.appData = std::move(appData);
      memo.valid = true;
    }
    found = memo.found;
    if (found) out.append(memo.folder);
  }
  // Outside the memo's lock: the host's callback may come back.
  if (!found) {
    hostLog(brume::kLogTrace, u"", kNoAppDataFolder);
    return false;
  }
  hostLog(brume::kLogTrace, u"", kFolderLine, out.c_str() + start);
  return true;
}

char16_t upper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool equalsIgnoringCase(const NativeString& text, const char16_t* name) {
  size_t i = 0;
  for (; name[i] != u'\0'; ++i) {
    if (i == text.size() || upper(text[i]) != name[i]) return false;
  }
  return i == text.size();
}

// True when |name| would name a device on Windows: "CON", "nul.txt", "Com1.default.prefs".
bool namesADevice(const NativeString& name) {
  const NativeString stem = name.substr(0, name.find(u'.'));
  for (const char16_t* device : kDeviceNames) {
    if (equalsIgnoringCase(stem, device)) return true;
  }
  if (stem.size() != 4 || stem[3] < u'1' || stem[3] > u'9') return false;
  for (const char16_t* device : kNumberedDeviceNames) {
    if (equalsIgnoringCase(stem.substr(0, 3), device)) return true;
  }
  return false;
}

}  // namespace

bool getPrefsFilePath(NativeString& folder) {
  NativeString found;
  if (!prefsFolderInto(found)) return false;
  folder = std::move(found);
  return true;
}

bool isFileNameComponent(const NativeString& name) {
  if (name == u"." || name == u".." || namesADevice(name)) return false;
  for (const char16_t c : name) {
    if (c == u'\0' ||
        std::char_traits<char16_t>::find(kForbiddenCharacters, std::size(kForbiddenCharacters) - 1,
                                         c) != nullptr) {
      return false;
    }
  }
  return true;
}

bool canNameDocuments(const NativeString& scope) {
  return isFileNameComponent(scope) &&
         brume::toUtf8(scope).size() + kShortestNameAroundScope <= kLongestDocumentName;
}

bool documentPath(const NativeString& appID, const NativeString& scope, NativeString* path) {
  if (!isFileNameComponent(appID) || !isFileNameComponent(scope)) {
    hostLog(brume::kLogWarn, u"", kRefusedName, appID.c_str(), scope.c_str());
    return false;
  }
  // The folder and the file name in one buffer.
  NativeString whole;
  whole.reserve(kLongestFolder + appID.size() + scope.size() + std::size(kDocumentExtension) + 1);
  if (!prefsFolderInto(whole)) return false;
  whole.append(appID).append(1, u'.').append(scope).append(kDocumentExtension);
  *path = std::move(whole);
  return true;
}

bool makeDocumentsFolder(const NativeString& documentPath) {
  const NativeString folder = platform::parentFolder(documentPath);
  if (platform::env().pathInfo(brume::toUtf8(folder)).type == platform::PathType::kDirectory) {
    return true;
  }
  if (utilCreateDirectoryPath(folder, platform::Access::kOwnerOnly)) return true;
  hostLog(brume::kLogError, u"", kNoFolder, folder.c_str());
  return false;
}

}  // namespace prefs
