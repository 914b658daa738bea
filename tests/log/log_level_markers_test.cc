/*
 * Checks how marker files in the temporary folder change the log level, by creating them in a
 * sandbox and comparing what levelFromMarkerFiles returns. One table covers names and their order
 * of precedence, a second covers entries that must not count as markers, and a last test covers a
 * folder that cannot be listed. Where ownership or a failure has to be simulated, a
 * fault-injecting environment wraps the base one and is made current for the length of the test.
 */
#include "log/log_level_markers.h"

#include <gtest/gtest.h>

#include <vector>

#include "brumeutils/log_levels.h"
#include "platform/fault_injection_env.h"
#include "support/sandbox.h"
#include "support/table_rows.h"

namespace {

using testsupport::SandboxTest;

// Files named in markers are created in tmp/ first; level is what the caller passes in, and
// expected is what must come back.
struct MarkerCase {
  const char* name;
  std::vector<const char*> markers;
  int level;
  int expected;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// failures instead of the raw bytes of the struct.
void PrintTo(const MarkerCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

// Lower numbers log more, and a marker never makes the log quieter: Korrin.debug leaves a TRACE
// level alone. The log's own markers come before the nim ones, and the first one found ends the
// search, so Korrin.debug with nim.trace gives DEBUG. Names use the log name without its ".log",
// hence Korrin.log.trace is ignored.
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
  // The files are empty, so the name alone has to decide.
  for (const char* marker : c.markers) sandbox().writeFile(std::string("tmp/") + marker, "");
  EXPECT_EQ(brume::levelFromMarkerFiles(c.level, sandbox().tempFolder(), "Korrin.log"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelMarkerTest, ::testing::ValuesIn(kCases),
                         testsupport::kRowName);

// The temporary folder is shared: what another user put there, or anything that is not a
// regular file of this user, is no marker, and the next marker in order is looked for.
struct ForeignMarkerCase {
  const char* name;
  const char* marker;  // in tmp/
  enum Kind { kOtherUsers, kLinkToOurs, kFolder } kind;
  const char* alsoOurs;  // a real marker of ours beside it, or null
  int expected;          // from INFO
};
void PrintTo(const ForeignMarkerCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

// In the last row the rejected Korrin.trace does not end the search: nim.debug is still found and
// takes INFO to DEBUG.
const ForeignMarkerCase kForeignCases[] = {
    {"other_users_trace", "Korrin.trace", ForeignMarkerCase::kOtherUsers, nullptr, brume::kLogInfo},
    {"other_users_shared_trace", "nim.trace", ForeignMarkerCase::kOtherUsers, nullptr,
     brume::kLogInfo},
    {"other_users_debug", "Korrin.debug", ForeignMarkerCase::kOtherUsers, nullptr, brume::kLogInfo},
    {"link_to_a_file_of_ours", "Korrin.trace", ForeignMarkerCase::kLinkToOurs, nullptr,
     brume::kLogInfo},
    {"folder", "nim.trace", ForeignMarkerCase::kFolder, nullptr, brume::kLogInfo},
    {"other_users_trace_then_our_debug", "Korrin.trace", ForeignMarkerCase::kOtherUsers,
     "nim.debug", brume::kLogDebug},
};

class ForeignMarkerTest : public SandboxTest,
                          public ::testing::WithParamInterface<ForeignMarkerCase> {};

TEST_P(ForeignMarkerTest, IsNoMarker) {
  const ForeignMarkerCase& c = GetParam();
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  // Declared after the environment it points to, so it is destroyed first and the override never
  // outlives that environment.
  platform::ScopedEnvOverride use(&fault);
  const std::string marker = std::string("tmp/") + c.marker;
  switch (c.kind) {
    case ForeignMarkerCase::kOtherUsers:
      sandbox().writeFile(marker, "");
      // The file really belongs to the user running the test; only the reported owner differs. The
      // offset from the current id keeps it different whoever runs the test.
      fault.reportOwner(c.marker, platform::defaultEnv().userId() + 4242);
      break;
    case ForeignMarkerCase::kLinkToOurs:
      // The link's target is a regular file of this user, so only the link itself can disqualify
      // the marker.
      sandbox().writeFile("home/file", "");
      sandbox().makeSymlink(sandbox().path("home/file"), marker);
      break;
    case ForeignMarkerCase::kFolder:
      sandbox().makeDirectories(marker);
      break;
  }
  if (c.alsoOurs != nullptr) sandbox().writeFile(std::string("tmp/") + c.alsoOurs, "");
  EXPECT_EQ(brume::levelFromMarkerFiles(brume::kLogInfo, sandbox().tempFolder(), "Korrin.log"),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ForeignMarkerTest, ::testing::ValuesIn(kForeignCases),
                         testsupport::kRowName);

TEST_F(SandboxTest, UnreadableTempFolderKeepsLevel) {
  // Without the failure below, this marker would turn WARN into TRACE, so the unchanged level
  // shows that the refused listing was what decided.
  sandbox().writeFile("tmp/Korrin.trace", "");
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  fault.failAlways(platform::FaultInjectionEnv::Op::kListDirectory,
                   platform::ErrorKind::kAccessDenied);
  EXPECT_EQ(brume::levelFromMarkerFiles(brume::kLogWarn, sandbox().tempFolder(), "Korrin.log"),
            brume::kLogWarn);
}

}  // namespace
