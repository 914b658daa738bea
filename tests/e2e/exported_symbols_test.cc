// The library shows exactly its three exports to the dynamic linker.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Defined dynamic symbols of |library| as nm lists them ("ADDRESS TYPE NAME" lines).
std::set<std::string> definedDynamicSymbols(const std::string& library, bool& ran) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only '" + library + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  ran = pipe != nullptr;
  if (!pipe) return names;
  char line[1024];
  while (std::fgets(line, sizeof(line), pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) names.insert(name);
  }
  ran = pclose(pipe.release()) == 0;
  return names;
}

TEST(ExportedSymbolsTest, ExactlyInitializeProcessMessageAndFinalize) {
  bool ran = false;
  std::set<std::string> names = definedDynamicSymbols(TAVPREFS_LIBRARY_PATH, ran);
  ASSERT_TRUE(ran) << "nm -D failed on " << TAVPREFS_LIBRARY_PATH;
  EXPECT_EQ(names, (std::set<std::string>{"finalize", "initialize", "processMessage"}));
}

}  // namespace
