#pragma once
// Plain values through the built library: requests for the global values of "shared", and
// the fixture of a sandbox whose documents' folder is made, as the installation makes it.
#include <string>
#include <vector>

#include "extension_library.h"

namespace e2e {

extern const std::string kFolder;  // the documents' folder in the sandbox

Text setGlobal(const Text& key, const Text& value);
Text getGlobal(const Text& key);  // "dflt" when there is no such value
Text clearGlobal(const Text& key);

// Names in the documents' folder that are temporary files of a writer.
std::vector<std::string> temporaryFiles(const std::string& folder);

class PlainValuesE2eTest : public ExtensionTest {
 protected:
  void SetUp() override;
  std::string document();  // the document of "shared"
};

}  // namespace e2e
