// The send operations: the records the extension hands to the host's send callback, the
// answer and its release, and the "GetAppletRelation" cache.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "brumeutils/string_utils.h"
#include "host/applet_message_manager.h"
#include "host/boundary_text.h"
#include "test_processor.h"

namespace {

// A copy of one record the extension sent (its pointers die with the call).
struct SentRecord {
  int32_t version;
  NativeString targetKind, targetAppletID, targetAppletVersion, targetProcessor;
  NativeString senderAppletID, senderAppletVersion, senderInstanceID;
  NativeString messageName, messageBody, extraText;
  uint8_t sendVariant, hostFlag1, hostFlag2, hostFlag3, hostFlag4, hostFlag5;
};

// What the fake host answers; reset by the fixture.
struct FakeHost {
  std::vector<SentRecord> sent;
  NativeString answer;
  NativeString relationAnswer;  // the answer to "GetAppletRelation"
  bool answerNull = false;
  bool giveRelease = false;
  std::vector<const void*> released;
};

FakeHost g_host;

unsigned char TAVPREFS_CALL fakeRelease(void* text) {
  g_host.released.push_back(text);
  return 1;
}

const tavprefs_char* TAVPREFS_CALL fakeSend(HostRequestRecord* r, HostReleaseFunction* release) {
  g_host.sent.push_back(
      SentRecord{r->version, copyBoundaryText(r->targetKind), copyBoundaryText(r->targetAppletID),
                 copyBoundaryText(r->targetAppletVersion), copyBoundaryText(r->targetProcessor),
                 copyBoundaryText(r->senderAppletID), copyBoundaryText(r->senderAppletVersion),
                 copyBoundaryText(r->senderInstanceID), copyBoundaryText(r->messageName),
                 copyBoundaryText(r->messageBody), copyBoundaryText(r->extraText), r->sendVariant,
                 r->hostFlag1, r->hostFlag2, r->hostFlag3, r->hostFlag4, r->hostFlag5});
  if (g_host.giveRelease) *release = &fakeRelease;
  if (g_host.answerNull) return nullptr;
  const NativeString& answer = copyBoundaryText(r->messageName) == u"GetAppletRelation"
                                   ? g_host.relationAnswer
                                   : g_host.answer;
  return toBoundary(answer.c_str());
}

constexpr NativeChar kStartup[] =
    u"<CommandLineArguments><appletID>me</appletID><appletVersion>2.0</appletVersion>"
    u"<appletInstanceID>i1</appletInstanceID></CommandLineArguments>";

class SendTest : public HostFrameTest {
 protected:
  void SetUp() override {
    HostFrameTest::SetUp();
    g_host = FakeHost();
    g_host.answer = u"host answer";
    HostInitRecord record = {};
    record.sendCallback = &fakeSend;
    ASSERT_EQ(processor_.initWithParams(kStartup, &record), 1);
  }

  TestProcessor processor_;
};

using SendOperation = std::function<void(AppletMessageManager&, NativeString&)>;

struct SendCase {
  const char* label;
  SendOperation send;
  const NativeChar* targetKind;
  uint8_t sendVariant;
  const NativeChar* targetAppletID;
  const NativeChar* targetAppletVersion;
};
void PrintTo(const SendCase& row, std::ostream* os) { *os << row.label; }

class SendOperationTest : public SendTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendOperationTest, FillsAVersion3Record) {
  const SendCase& c = GetParam();
  NativeString answer = u"stale";
  c.send(processor_, answer);

  EXPECT_EQ(answer, u"host answer");
  ASSERT_EQ(g_host.sent.size(), 1u);
  const SentRecord& r = g_host.sent[0];
  EXPECT_EQ(r.version, 3);
  EXPECT_EQ(r.targetKind, c.targetKind);
  EXPECT_EQ(r.sendVariant, c.sendVariant);
  EXPECT_EQ(r.targetAppletID, c.targetAppletID);
  EXPECT_EQ(r.targetAppletVersion, c.targetAppletVersion);
  EXPECT_EQ(r.targetProcessor, u"");
  EXPECT_EQ(r.messageName, u"Msg");
  EXPECT_EQ(r.messageBody, u"<b/>");
  EXPECT_EQ(r.senderAppletID, u"me");
  EXPECT_EQ(r.senderAppletVersion, u"2.0");
  EXPECT_EQ(r.senderInstanceID, u"i1");
  EXPECT_EQ(r.extraText, u"");
  EXPECT_EQ(r.hostFlag1, 1);
  EXPECT_EQ(r.hostFlag2 + r.hostFlag3 + r.hostFlag4 + r.hostFlag5, 0);
}

using M = AppletMessageManager;
INSTANTIATE_TEST_SUITE_P(
    Slots, SendOperationTest,
    ::testing::Values(
        SendCase{"Core", [](M& m, NativeString& a) { m.sendToCore(a, u"Msg", u"<b/>"); }, u"Core",
                 0, u"", u""},
        SendCase{"CoreAlt", [](M& m, NativeString& a) { m.sendToCoreAlt(a, u"Msg", u"<b/>"); },
                 u"Core", 1, u"", u""},
        SendCase{"Container", [](M& m, NativeString& a) { m.sendToContainer(a, u"Msg", u"<b/>"); },
                 u"Container", 0, u"", u""},
        SendCase{"ContainerAlt",
                 [](M& m, NativeString& a) { m.sendToContainerAlt(a, u"Msg", u"<b/>"); },
                 u"Container", 1, u"", u""},
        SendCase{"ProcessExe",
                 [](M& m, NativeString& a) { m.sendToProcessExe(a, u"Msg", u"<b/>"); },
                 u"ProcessExe", 0, u"", u""},
        SendCase{"ProcessExeAlt",
                 [](M& m, NativeString& a) { m.sendToProcessExeAlt(a, u"Msg", u"<b/>", 99); },
                 u"ProcessExe", 1, u"", u""},
        SendCase{"Applet",
                 [](M& m, NativeString& a) { m.sendToApplet(a, u"tid", u"tv", u"Msg", u"<b/>"); },
                 u"Applet", 0, u"tid", u"tv"},
        SendCase{
            "AppletAlt",
            [](M& m, NativeString& a) { m.sendToAppletAlt(a, u"tid", u"tv", u"Msg", u"<b/>"); },
            u"Applet", 1, u"tid", u"tv"}),
    [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.label); });

TEST_F(SendTest, KeepsTheSenderTheRequestAlreadyNames) {
  MessageRequest request;
  request.senderAppletID = u"someone";
  request.messageName = u"Msg";
  NativeString answer;
  processor_.sendMessage(answer, request);
  ASSERT_EQ(g_host.sent.size(), 1u);
  EXPECT_EQ(g_host.sent[0].senderAppletID, u"someone");
  EXPECT_EQ(g_host.sent[0].senderAppletVersion, u"2.0");  // empty ones are still filled
  EXPECT_EQ(g_host.sent[0].targetKind, u"Invalid");
}

TEST_F(SendTest, ReleasesTheHostAnswerThroughItsReleaseFunction) {
  g_host.giveRelease = true;
  NativeString answer;
  processor_.sendToCore(answer, u"Msg", u"");
  EXPECT_EQ(answer, u"host answer");
  ASSERT_EQ(g_host.released.size(), 1u);
  EXPECT_EQ(g_host.released[0], g_host.answer.c_str());
}

TEST_F(SendTest, NullAnswerGivesEmptyAnswer) {
  g_host.answerNull = true;
  NativeString answer = u"stale";
  processor_.sendToCore(answer, u"Msg", u"");
  EXPECT_TRUE(answer.empty());
  EXPECT_TRUE(g_host.released.empty());
}

TEST_F(SendTest, NullAnswerWithAReleaseFunctionIsHandedBackOnce) {
  g_host.answerNull = true;
  g_host.giveRelease = true;
  NativeString answer = u"stale";
  processor_.sendToCore(answer, u"Msg", u"");
  EXPECT_TRUE(answer.empty());
  ASSERT_EQ(g_host.released.size(), 1u);
  EXPECT_EQ(g_host.released[0], nullptr);
}

TEST_F(HostFrameTest, NoSendCallbackGivesEmptyAnswer) {
  g_host = FakeHost();
  TestProcessor processor;
  HostInitRecord record = {};
  ASSERT_EQ(processor.initWithParams(kStartup, &record), 1);
  NativeString answer = u"stale";
  processor.sendToApplet(answer, u"t", u"v", u"Msg", u"");
  EXPECT_TRUE(answer.empty());
  EXPECT_TRUE(g_host.sent.empty());
}

TEST_F(SendTest, RelatedAppletIsAskedForOnceThenCached) {
  g_host.relationAnswer =
      u"<r><relative_name>buddy</relative_name><relative_version>9.1</relative_version></r>";
  NativeString answer;
  processor_.sendToRelatedApplet(answer, u"Msg", u"<b/>", 0);
  processor_.sendToRelatedApplet(answer, u"Msg2", u"", 0);

  ASSERT_EQ(g_host.sent.size(), 3u);
  EXPECT_EQ(g_host.sent[0].messageName, u"GetAppletRelation");
  EXPECT_EQ(g_host.sent[0].targetKind, u"Core");
  EXPECT_EQ(g_host.sent[0].messageBody, u"");
  for (int i : {1, 2}) {
    EXPECT_EQ(g_host.sent[i].targetKind, u"Applet");
    EXPECT_EQ(g_host.sent[i].targetAppletID, u"buddy");
    EXPECT_EQ(g_host.sent[i].targetAppletVersion, u"9.1");
  }
  EXPECT_EQ(g_host.sent[1].messageName, u"Msg");
  EXPECT_EQ(g_host.sent[2].messageName, u"Msg2");
  EXPECT_EQ(processor_.relativeName(), u"buddy");
  EXPECT_EQ(answer, u"host answer");
}

TEST_F(SendTest, RelationIsAskedForAgainWhileTheHostNamesNone) {
  for (const NativeChar* reply :
       {u"", u"not xml", u"<r><relative_version>1</relative_version></r>"}) {
    g_host.sent.clear();
    g_host.relationAnswer = reply;
    NativeString answer;
    MessageRequest request;
    request.messageName = u"Msg";
    processor_.sendToRelation(answer, request);
    processor_.sendToRelation(answer, request);
    ASSERT_EQ(g_host.sent.size(), 4u) << brume::toUtf8(reply);
    EXPECT_EQ(g_host.sent[0].messageName, u"GetAppletRelation");
    EXPECT_EQ(g_host.sent[2].messageName, u"GetAppletRelation");
    EXPECT_EQ(g_host.sent[3].targetAppletID, u"");
  }
}

}  // namespace
