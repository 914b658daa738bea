// The names of the atomic writer's temporary files, and which of them tell their writer.
#include "platform/temporary_files.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Pins the form of a temporary file's name, which is the target's path, ".tmp-", a process id, a
// dash and one more number. It then reads names back: a process id comes out only when the whole
// name has that form and starts with exactly the given target's name.
TEST(TemporaryFilesTest, ANameTellsItsWriterOnlyWhenItIsATemporaryOfTheTarget) {
  EXPECT_EQ(temporaryPath("/d/A.default.prefs", 42, 7), "/d/A.default.prefs.tmp-42-7");
  struct Case {
    const char* name;
    std::optional<uint32_t> owner;
  } cases[] = {
      {"A.default.prefs.tmp-42-7", 42u},
      {"A.default.prefs.tmp-4294967295-0", 4294967295u},
      {"A.default.prefs.tmp-4294967296-0", std::nullopt},  // no process id
      {"A.default.prefs.tmp-42-", std::nullopt},
      {"A.default.prefs.tmp--7", std::nullopt},
      {"A.default.prefs.tmp-42", std::nullopt},
      {"A.default.prefs.tmp-42-7x", std::nullopt},
      {"A.default.prefs.tmp-4a-7", std::nullopt},
      {"A.default.prefs.tmp-42-7-1", std::nullopt},
      {"B.default.prefs.tmp-42-7", std::nullopt},
      {"XA.default.prefs.tmp-42-7", std::nullopt},
      {"A.default.prefs", std::nullopt},
      {"A.default.prefs.damaged", std::nullopt},
  };
  // An id has to fit 32 bits: 4294967295 is the largest that does, and 4294967296 must give
  // nothing instead of wrapping to 0.
  for (const Case& c : cases) {
    EXPECT_EQ(temporaryFileOwner(c.name, "A.default.prefs"), c.owner) << c.name;
  }
}

}  // namespace
}  // namespace platform
