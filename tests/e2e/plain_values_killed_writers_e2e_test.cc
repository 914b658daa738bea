// Plain values written by writers killed at any moment: every write answered "Success"
// is kept, and nothing they left behind stays.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plain_values_e2e.h"
#include "support/ended_process.h"
#include "support/reporting_child.h"

namespace e2e {
namespace {

// Writers killed at any moment: every write they had answered "Success" for is kept, and
// the next write of the document removes the temporary files they left.
TEST_F(PlainValuesE2eTest, KilledWritersLoseNothingAnsweredAndLeaveNothingBehind) {
  ASSERT_EQ(setGlobal(u"warm", u"up"), u"Success");
  std::vector<std::pair<int, int>> answered;  // (round, write) pairs that were answered
  for (int round = 0; round < 6; ++round) {
    testsupport::ReportingChild writer([round](const testsupport::ReportingChild::Report& report) {
      for (int i = 0;; ++i) {
        const Text key = utf16("r" + std::to_string(round) + "w" + std::to_string(i));
        if (setGlobal(key, key) != u"Success" || !report(i)) return;
      }
    });
    ASSERT_TRUE(writer.started());
    int i = 0;
    int seen = 0;
    while (seen < 3 + 4 * round && writer.next(&i)) {
      answered.emplace_back(round, i);
      ++seen;
    }
    writer.kill();
    while (writer.next(&i)) answered.emplace_back(round, i);
  }
  // Whatever the kills left, and one more that an ended writer surely left.
  const std::string leftover =
      kFolder + "/shared.default.prefs.tmp-" + std::to_string(testsupport::endedProcessId()) + "-9";
  sandbox().writeFile(leftover, "<prefs><property key=\"half");
  ASSERT_EQ(setGlobal(u"after", u"kills"), u"Success");
  EXPECT_TRUE(temporaryFiles(sandbox().path(kFolder)).empty());
  for (const auto& [round, write] : answered) {
    const Text key = utf16("r" + std::to_string(round) + "w" + std::to_string(write));
    EXPECT_EQ(getGlobal(key), key);
  }
  EXPECT_EQ(getGlobal(u"warm"), u"up");
}

}  // namespace
}  // namespace e2e
