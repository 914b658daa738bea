#include "plain_values_e2e.h"

#include <filesystem>

namespace e2e {

const std::string kFolder = "data/Varnell/Brume";

Text setGlobal(const Text& key, const Text& value) {
  return ask(u"SetValue", u"<appID>shared</appID><key>" + key + u"</key><value>" + value +
                              u"</value><global>true</global>");
}

Text getGlobal(const Text& key) {
  return ask(u"GetValue", u"<appID>shared</appID><key>" + key +
                              u"</key><default>dflt</default><global>true</global>");
}

Text clearGlobal(const Text& key) {
  return ask(u"ClearValue", u"<appID>shared</appID><key>" + key + u"</key><global>true</global>");
}

std::vector<std::string> temporaryFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) found.push_back(name);
  }
  return found;
}

void PlainValuesE2eTest::SetUp() {
  ExtensionTest::SetUp();
  sandbox().makeDirectories(kFolder);  // as the installation does
}

std::string PlainValuesE2eTest::document() {
  return sandbox().readFile(kFolder + "/shared.default.prefs");
}

}  // namespace e2e
