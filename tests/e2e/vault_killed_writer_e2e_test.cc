// Encrypted values written by a writer killed at any moment: every write answered
// "Success" is there afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/reporting_child.h"
#include "vault_e2e.h"

namespace e2e {
namespace {

// A writer killed at any moment leaves a vault that opens, holding every value whose write
// was answered "Success".
TEST_F(VaultE2eTest, AWriterKilledAtAnyMomentLosesNoAnsweredWrite) {
  EXPECT_EQ(setEncrypted(u"warm", u"up"), u"Success");
  for (int round = 0; round < 4; ++round) {
    testsupport::ReportingChild writer([round](const testsupport::ReportingChild::Report& report) {
      for (int i = 0;; ++i) {
        const Text name = utf16("r" + std::to_string(round) + "k" + std::to_string(i));
        if (setEncrypted(name, name) != u"Success" || !report(i)) return;
      }
    });
    ASSERT_TRUE(writer.started());
    // Killed after a different number of answered writes each round, mid-write.
    std::vector<int> seen;
    int i = 0;
    while (seen.size() < static_cast<size_t>(5 + 7 * round) && writer.next(&i)) {
      seen.push_back(i);
    }
    writer.kill();
    while (writer.next(&i)) seen.push_back(i);
    // Not an ASSERT: a child started again on Windows runs the rounds before its own to here.
    EXPECT_FALSE(seen.empty());
    for (int k : seen) {
      const Text name = utf16("r" + std::to_string(round) + "k" + std::to_string(k));
      EXPECT_EQ(getEncrypted(name), name) << round << " " << k;
    }
  }
  EXPECT_EQ(getEncrypted(u"warm"), u"up");
}

}  // namespace
}  // namespace e2e
