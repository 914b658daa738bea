// initWithParams: the start-up document and the host's callbacks.
#include <gtest/gtest.h>

#include "brumeutils/utility_log_sink.h"
#include "host/applet_message_manager.h"
#include "support/logging/host_log_capture.h"
#include "support/table_rows.h"
#include "test_processor.h"

namespace {

const tavprefs_char* TAVPREFS_CALL noSend(HostRequestRecord*, HostReleaseFunction*) {
  return nullptr;
}

constexpr NativeChar kFullDocument[] =
    u"<CommandLineArguments><appletID>app.id</appletID><appletVersion>1.2.3</appletVersion>"
    u"<appletInstanceID>inst-7</appletInstanceID><appletDIR>/opt/app &amp; co</appletDIR>"
    u"<isHighDPI>1</isHighDPI></CommandLineArguments>";

TEST_F(HostFrameTest, ReadsTheStartUpDocument) {
  TestProcessor processor;
  HostInitRecord record = {};
  EXPECT_EQ(processor.initWithParams(kFullDocument, &record), 1);
  EXPECT_EQ(processor.appletID(), u"app.id");
  EXPECT_EQ(processor.appletVersion(), u"1.2.3");
  EXPECT_EQ(processor.appletInstanceID(), u"inst-7");
  EXPECT_EQ(processor.appletDIR(), u"/opt/app & co");
  EXPECT_TRUE(processor.isHighDPI());
}

struct HighDpiCase {
  const char* name;
  const NativeChar* text;
  bool highDPI;
};
void PrintTo(const HighDpiCase& row, std::ostream* os) { testsupport::printRowName(row, os); }

class HighDpiTest : public HostFrameTest, public ::testing::WithParamInterface<HighDpiCase> {};

TEST_P(HighDpiTest, OnlyTheTextOneCounts) {
  TestProcessor processor;
  HostInitRecord record = {};
  const NativeString document = NativeString(u"<CommandLineArguments><isHighDPI>") +
                                GetParam().text + u"</isHighDPI></CommandLineArguments>";
  ASSERT_EQ(processor.initWithParams(document, &record), 1);
  EXPECT_EQ(processor.isHighDPI(), GetParam().highDPI);
}

INSTANTIATE_TEST_SUITE_P(Texts, HighDpiTest,
                         ::testing::Values(HighDpiCase{"One", u"1", true},
                                           HighDpiCase{"TrueWord", u"true", false},
                                           HighDpiCase{"Zero", u"0", false},
                                           HighDpiCase{"Empty", u"", false},
                                           HighDpiCase{"SpaceThenOne", u" 1", false},
                                           HighDpiCase{"Eleven", u"11", false}),
                         testsupport::kRowName);

TEST_F(HostFrameTest, UnreadableDocumentLeavesEverythingEmptyAndSucceeds) {
  TestProcessor processor;
  HostInitRecord record = {};
  ASSERT_EQ(processor.initWithParams(kFullDocument, &record), 1);
  for (const NativeChar* document : {u"", u"<CommandLineArguments>", u"not xml at all",
                                     u"<other><appletID>x</appletID></other>"}) {
    EXPECT_EQ(processor.initWithParams(document, &record), 1);
    EXPECT_TRUE(processor.appletID().empty());
    EXPECT_TRUE(processor.appletVersion().empty());
    EXPECT_TRUE(processor.appletInstanceID().empty());
    EXPECT_TRUE(processor.appletDIR().empty());
    EXPECT_FALSE(processor.isHighDPI());
  }
}

TEST_F(HostFrameTest, KeepsWordsOneToFourAndMakesTheLogCallbackTheUtilitySink) {
  TestProcessor processor;
  HostInitRecord record = {};
  record.word0 = 0xDEAD;
  record.sendCallback = &noSend;
  record.logCallback = &captureHostLog;
  record.word3 = 33;
  record.word4 = 44;
  ASSERT_EQ(processor.initWithParams(u"", &record), 1);

  const HostCallbacks* callbacks = processor.getHostCallbacks();
  EXPECT_EQ(callbacks->sendCallback, &noSend);
  EXPECT_EQ(callbacks->logCallback, &captureHostLog);
  EXPECT_EQ(callbacks->word3, 33u);
  EXPECT_EQ(callbacks->word4, 44u);

  clearHostLog();
  brume::utilityLog(40, u"StringUtils", u"value %s", u"v");
  std::vector<HostLogLine> lines = hostLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 40);
  EXPECT_EQ(lines[0].text, u"value v");
}

TEST_F(HostFrameTest, NullLogCallbackSilencesTheUtilitySink) {
  TestProcessor processor;
  HostInitRecord record = {};
  record.logCallback = &captureHostLog;
  ASSERT_EQ(processor.initWithParams(u"", &record), 1);
  record.logCallback = nullptr;
  ASSERT_EQ(processor.initWithParams(u"", &record), 1);
  EXPECT_EQ(brume::hostLogFunction(), nullptr);
}

}  // namespace
