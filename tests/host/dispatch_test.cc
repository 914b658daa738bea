// Dispatch by message name: which handler runs, on which processor, and what happens
// when none is registered.
#include <gtest/gtest.h>

#include <utility>

#include "brumeutils/string_utils.h"
#include "host/applet_message_manager.h"
#include "support/logging/host_log_capture.h"
#include "test_processor.h"

namespace {

using Manager = AppletMessageManager;

class DispatchTest : public HostFrameTest {
 protected:
  void SetUp() override {
    HostFrameTest::SetUp();
    clearHostLog();
    HostInitRecord record = {};
    record.logCallback = &captureHostLog;
    ASSERT_EQ(processor_.initWithParams(u"<CommandLineArguments/>", &record), 1);
  }

  // Runs dispatch with a request whose sender is "sender".
  bool dispatch(const NativeString& name, MessageResult& out) {
    MessageRequest request;
    request.senderAppletID = u"sender";
    return processor_.dispatchMessage(name, u"body", out, request);
  }

  TestProcessor processor_{u"this"};
  TestProcessor other_{u"other"};
};

TEST_F(DispatchTest, BodyHandlerRunsOnTheDispatchingProcessor) {
  Manager::registerHandler(u"Cmd", &TestProcessor::first);
  MessageResult out;
  EXPECT_TRUE(dispatch(u"Cmd", out));
  EXPECT_EQ(out.text, u"first@this:body");
  EXPECT_EQ(out.fixedAnswer, nullptr);
}

TEST_F(DispatchTest, BodyHandlerWithTargetRunsOnTheTarget) {
  Manager::registerHandlerOnTarget(u"Cmd", static_cast<Manager::BodyHandler>(&TestProcessor::first),
                                   &other_);
  MessageResult out;
  EXPECT_TRUE(dispatch(u"Cmd", out));
  EXPECT_EQ(out.text, u"first@other:body");
}

TEST_F(DispatchTest, RequestHandlerWithoutTargetGetsTheWholeRequest) {
  Manager::registerRequestHandler(
      u"Cmd", static_cast<Manager::RequestHandler>(&TestProcessor::onRequest), nullptr);
  MessageResult out;
  EXPECT_TRUE(dispatch(u"Cmd", out));
  EXPECT_EQ(out.text, u"request@this:sender:body");  // the body handed in as its own
}

TEST_F(DispatchTest, BodyHandlerComesBeforeRequestHandler) {
  Manager::registerRequestHandler(
      u"Cmd", static_cast<Manager::RequestHandler>(&TestProcessor::onRequest), nullptr);
  Manager::registerHandler(u"Cmd", &TestProcessor::second);
  MessageResult out;
  EXPECT_TRUE(dispatch(u"Cmd", out));
  EXPECT_EQ(out.text, u"second@this:body");
}

TEST_F(DispatchTest, RequestHandlerWithTargetIsNotUsed) {
  Manager::registerRequestHandler(
      u"Cmd", static_cast<Manager::RequestHandler>(&TestProcessor::onRequest), &other_);
  MessageResult out;
  out.text = u"unchanged";
  EXPECT_FALSE(dispatch(u"Cmd", out));
  EXPECT_EQ(out.text, u"unchanged");
  EXPECT_EQ(hostLogLines().size(), 1u);
}

TEST_F(DispatchTest, NameRegisteredTwiceRunsTheLaterHandler) {
  Manager::registerHandler(u"Cmd", &TestProcessor::first);
  Manager::registerHandler(u"Cmd", &TestProcessor::second);
  MessageResult out;
  EXPECT_TRUE(dispatch(u"Cmd", out));
  EXPECT_EQ(out.text, u"second@this:body");
}

TEST_F(DispatchTest, FixedAnswerIsMovedOut) {
  Manager::registerHandler(u"Cmd", &TestProcessor::fixedAnswer);
  MessageResult out;
  out.text = u"stale";
  EXPECT_TRUE(dispatch(u"Cmd", out));
  EXPECT_EQ(out.fixedAnswer, TestProcessor::kFixed);
  EXPECT_TRUE(out.text.empty());
}

// A body of many megabytes (a large value to store) is never copied on its way to its
// handler, which may let it go once read.
class BodyKeeper : public TestProcessor {
 public:
  MessageResult keep(NativeString body) {
    kept = std::move(body);
    return MessageResult::fixed(kFixed);
  }
  NativeString kept;
};

TEST_F(DispatchTest, BodyReachesItsHandlerWithoutACopy) {
  BodyKeeper keeper;
  Manager::registerHandlerOnTarget(u"Cmd", static_cast<Manager::BodyHandler>(&BodyKeeper::keep),
                                   &keeper);
  NativeString body(1 << 16, u'v');
  const NativeChar* const storage = body.data();
  MessageResult out;
  EXPECT_TRUE(processor_.dispatchMessage(u"Cmd", std::move(body), out, MessageRequest()));
  EXPECT_EQ(keeper.kept.data(), storage);
  EXPECT_EQ(keeper.kept.size(), 1u << 16);
}

TEST_F(DispatchTest, NamesMatchExactlyByCodeUnits) {
  Manager::registerHandler(u"Cmd", &TestProcessor::first);
  for (const NativeString& name : {NativeString(u"cmd"), NativeString(u"Cmd "), NativeString()}) {
    MessageResult out;
    EXPECT_FALSE(dispatch(name, out)) << brume::toUtf8(name);
  }
}

TEST_F(DispatchTest, UnregisteredNameLogsExactlyOneWarningAndLeavesTheAnswer) {
  Manager::registerHandler(u"Other", &TestProcessor::first);
  MessageResult out;
  out.text = u"unchanged";
  EXPECT_FALSE(dispatch(u"Nope", out));
  EXPECT_EQ(out.text, u"unchanged");
  EXPECT_EQ(out.fixedAnswer, nullptr);

  std::vector<HostLogLine> lines = hostLogLines();
  ASSERT_EQ(lines.size(), 1u);
  const HostLogLine& line = lines[0];
  EXPECT_EQ(line.level, 20);
  EXPECT_EQ(line.component, u"TavPrefsCoreExt");
  EXPECT_EQ(line.className, u"AppletMessageManager");
  EXPECT_EQ(line.context1, u"");
  EXPECT_EQ(line.context2, u"");
  // The tag stands in the format's place; the warning's own format and the name follow.
  EXPECT_EQ(line.format, u"MethodNotFound");
  EXPECT_EQ(line.text, u"WARN: Nope message is not defined");
}

TEST_F(DispatchTest, MessageNameIsNeverTheFormat) {
  MessageResult out;
  EXPECT_FALSE(dispatch(u"%s%n%x", out));
  std::vector<HostLogLine> lines = hostLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, u"WARN: %s%n%x message is not defined");
}

TEST_F(HostFrameTest, UnregisteredNameWithoutLogCallbackLogsNothing) {
  clearHostLog();
  TestProcessor processor;
  HostInitRecord record = {};
  ASSERT_EQ(processor.initWithParams(u"", &record), 1);
  MessageResult out;
  EXPECT_FALSE(processor.dispatchMessage(u"Nope", u"", out, MessageRequest()));
  EXPECT_TRUE(hostLogLines().empty());
}

TEST_F(HostFrameTest, LogToHostPassesCallerTextAsAnArgument) {
  clearHostLog();
  TestProcessor processor;
  HostInitRecord record = {};
  record.logCallback = &captureHostLog;
  ASSERT_EQ(processor.initWithParams(u"<CommandLineArguments/>", &record), 1);
  clearHostLog();
  const NativeString caller = u"%s";
  processor.logToHost(30, u"Cls", u"save for %s", caller.c_str());
  std::vector<HostLogLine> lines = hostLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 30);
  EXPECT_EQ(lines[0].className, u"Cls");
  EXPECT_EQ(lines[0].text, u"save for %s");
}

}  // namespace
