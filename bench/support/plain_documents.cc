#include "support/plain_documents.h"

#include <mutex>
#include <set>

#include "support/bench_sandbox.h"

namespace bench {

std::string documentsFolder() { return BenchSandbox::current()->dataHome() + "/Varnell/Brume"; }

std::string documentPath(const std::string& appID) {
  return documentsFolder() + "/" + appID + ".default.prefs";
}

std::string keyAt(int64_t index) { return "property" + std::to_string(index); }

std::string valueAt(int64_t index) {
  return "value of property " + std::to_string(index) + ", some text";
}

bool makeDocument(const std::string& appID, int64_t count) {
  static std::mutex mutex;
  static std::set<std::string> made;  // GUARDED_BY(mutex)
  std::lock_guard<std::mutex> lock(mutex);
  if (made.count(appID) != 0) return true;
  std::string bytes = "<prefs>";
  for (int64_t i = 0; i < count; ++i) {
    bytes += "<property key=\"" + keyAt(i) + "\">" + valueAt(i) + "</property>";
  }
  bytes += "</prefs>";
  if (!BenchSandbox::writeFile(documentPath(appID), bytes)) return false;
  made.insert(appID);
  return true;
}

Text utf16(const std::string& ascii) { return Text(ascii.begin(), ascii.end()); }

Text getValueBody(const std::string& appID, const std::string& key) {
  return u"<tavprefs><appID>" + utf16(appID) + u"</appID><key>" + utf16(key) +
         u"</key><default>none</default><global>true</global></tavprefs>";
}

Text setValueBody(const std::string& appID, const std::string& key, const std::string& value) {
  return u"<tavprefs><appID>" + utf16(appID) + u"</appID><key>" + utf16(key) + u"</key><value>" +
         utf16(value) + u"</value><global>true</global></tavprefs>";
}

}  // namespace bench
