// processMessage's choice of processor: a processor registered under the request's
// targetProcessor, otherwise the default one.
#include "host/processor_registry.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/boundary_text.h"
#include "host/extension_entry.h"
#include "test_processor.h"

namespace {

unsigned char TAVPREFS_CALL releaseOutSentinel(void*) { return 0; }

// Records what reaches it and answers with its tag.
class RecordingProcessor : public TestProcessor {
 public:
  RecordingProcessor(int* calls, bool* destroyed) : calls_(calls), destroyed_(destroyed) {}
  ~RecordingProcessor() override { *destroyed_ = true; }
  bool dispatchMessage(const NativeString& name, NativeString body, MessageResult& out,
                       const MessageRequest& request) override {
    ++*calls_;
    out = MessageResult::withText(u"registered:" + name + u":" + body + u":" +
                                  request.targetProcessor);
    return true;
  }

 private:
  int* calls_;
  bool* destroyed_;
};

struct Record {
  NativeString name = u"Cmd";
  NativeString body = u"<b/>";
  NativeString processor;
  NativeString empty;
  HostRequestRecord record = {};

  const HostRequestRecord* get() {
    record.version = 3;
    for (const tavprefs_char** field :
         {&record.targetKind, &record.targetAppletID, &record.targetAppletVersion,
          &record.senderAppletID, &record.senderAppletVersion, &record.senderInstanceID}) {
      *field = toBoundary(empty.c_str());
    }
    record.targetProcessor = toBoundary(processor.c_str());
    record.messageName = toBoundary(name.c_str());
    record.messageBody = toBoundary(body.c_str());
    return &record;
  }
};

class ProcessorRegistryTest : public HostFrameTest {
 protected:
  void TearDown() override {
    destroyAllProcessors();
    HostFrameTest::TearDown();
  }
  int calls_ = 0;
  bool destroyed_ = false;
};

TEST_F(ProcessorRegistryTest, RequestReachesTheProcessorItNames) {
  registerProcessor(u"Other", std::make_unique<RecordingProcessor>(&calls_, &destroyed_));
  Record r;
  r.processor = u"Other";
  HostReleaseFunction release = nullptr;
  const tavprefs_char* answer = extensionProcessMessage(r.get(), &release);
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(copyBoundaryText(answer), u"registered:Cmd:<b/>:Other");
  ASSERT_NE(release, nullptr);
  release(const_cast<tavprefs_char*>(answer));
}

TEST_F(ProcessorRegistryTest, UnknownOrEmptyNameReachesTheDefaultProcessor) {
  registerProcessor(u"Other", std::make_unique<RecordingProcessor>(&calls_, &destroyed_));
  for (const NativeChar* name : {u"Nobody", u"other", u""}) {
    Record r;
    r.processor = name;
    r.name = u"NoSuchCommand";
    HostReleaseFunction release = &releaseOutSentinel;
    const tavprefs_char* answer = extensionProcessMessage(r.get(), &release);
    EXPECT_EQ(copyBoundaryText(answer), u"");
    EXPECT_EQ(release, nullptr);
  }
  EXPECT_EQ(calls_, 0);
}

TEST_F(ProcessorRegistryTest, NameHoldingNoProcessorReachesTheDefaultProcessor) {
  registerProcessor(u"Empty", nullptr);
  EXPECT_EQ(findProcessor(u"Empty"), nullptr);
  Record r;
  r.processor = u"Empty";
  r.name = u"NoSuchCommand";
  HostReleaseFunction release = nullptr;
  EXPECT_EQ(copyBoundaryText(extensionProcessMessage(r.get(), &release)), u"");
}

TEST_F(ProcessorRegistryTest, BaseShutdownDestroysTheRegisteredProcessors) {
  registerProcessor(u"Other", std::make_unique<RecordingProcessor>(&calls_, &destroyed_));
  TestProcessor base;
  EXPECT_EQ(base.AppletMessageManager::shutdown(u"bye"), 0);
  EXPECT_TRUE(destroyed_);
  EXPECT_EQ(findProcessor(u"Other"), nullptr);
}

}  // namespace
