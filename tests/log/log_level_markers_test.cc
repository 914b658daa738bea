#include "log/log_level_markers.h"

#include <gtest/gtest.h>

#include <vector>

#include "brumeutils/log_levels.h"
#include "platform/fault_injection_env.h"
#include "support/sandbox.h"
#include "support/table_rows.h"

namespace {

using testsupport::SandboxTest;

struct MarkerCase {
  const char* name;
  std::vector<const char*> markers;
  int level;
  int expected;
};
void PrintTo(const MarkerCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

const MarkerCase kCases[] = {
    {"none", {}, brume::kLogInfo, brume::kLogInfo},
    {"own_trace", {"Korrin.trace"}, brume::kLogInfo, brume::kLogTrace},
    {"own_debug", {"Korrin.debug"}, brume::kLogInfo, brume::kLogDebug},
    {"own_debug_keeps_lower_level", {"Korrin.debug"}, brume::kLogTrace, brume::kLogTrace},
    {"shared_trace", {"nim.trace"}, brume::kLogError, brume::kLogTrace},
    {"shared_debug", {"nim.debug"}, brume::kLogWarn, brume::kLogDebug},
    {"first_match_wins", {"Korrin.debug", "nim.trace"}, brume::kLogInfo, brume::kLogDebug},
    {"own_before_shared", {"Korrin.trace", "nim.debug"}, brume::kLogInfo, brume::kLogTrace},
    {"other_log_name_ignored",
     {"Brume.trace", "Korrin.log.trace"},
     brume::kLogInfo,
     brume::kLogInfo},
    {"case_matters", {"korrin.trace", "NIM.TRACE"}, brume::kLogInfo, brume::kLogInfo},
};

class LevelMarkerTest : public SandboxTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(LevelMarkerTest, RaisesLevel) {
  const MarkerCase& c = GetParam();
  for (const char* marker : c.markers) sandbox().writeFile(std::string("tmp/") + marker, "");
  EXPECT_EQ(brume::levelFromMarkerFiles(c.level, sandbox().tempFolder(), "Korrin.log"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelMarkerTest, ::testing::ValuesIn(kCases),
                         testsupport::kRowName);

TEST_F(SandboxTest, UnreadableTempFolderKeepsLevel) {
  sandbox().writeFile("tmp/Korrin.trace", "");
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  fault.failAlways(platform::FaultInjectionEnv::Op::kListDirectory,
                   platform::ErrorKind::kAccessDenied);
  EXPECT_EQ(brume::levelFromMarkerFiles(brume::kLogWarn, sandbox().tempFolder(), "Korrin.log"),
            brume::kLogWarn);
}

}  // namespace
