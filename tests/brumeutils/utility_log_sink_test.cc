#include "brumeutils/utility_log_sink.h"

#include <gtest/gtest.h>

#include <vector>

#include "brumeutils/log_levels.h"
#include "brumeutils/wide_format.h"
#include "capture_utility_log.h"

namespace {

using brume::kLogError;
using brume::kLogWarn;

using UtilityLogSinkTest = UtilityLogCaptureTest;

TEST_F(UtilityLogSinkTest, PassesFormattedTextWithFixedFields) {
  brume::utilityLog(kLogWarn, u"StringUtils", u"code %d: %hs / %s", 5, "narrow", u"wide");
  ASSERT_EQ(1u, logs().size());
  const CapturedUtilityLog log = logs()[0];
  EXPECT_EQ(kLogWarn, log.level);
  EXPECT_EQ(u"BrumeUtils", log.component);
  EXPECT_EQ(u"StringUtils", log.className);
  EXPECT_EQ(u"", log.context1);
  EXPECT_EQ(u"", log.context2);
  EXPECT_EQ(u"%s", log.format);
  EXPECT_EQ(u"code 5: narrow / wide", log.text);
}

TEST_F(UtilityLogSinkTest, CallerTextIsNeverReadAsAFormat) {
  // A path with percent signs must reach the host unchanged, and %n must stay inert.
  brume::utilityLog(kLogError, u"FileUtils", u"Failed for %s", u"C:/100%s%n%d");
  ASSERT_EQ(1u, logs().size());
  EXPECT_EQ(u"%s", logs()[0].format);
  EXPECT_EQ(u"Failed for C:/100%s%n%d", logs()[0].text);
}

TEST_F(UtilityLogSinkTest, NullClassNameIsEmpty) {
  brume::utilityLog(kLogWarn, nullptr, u"x");
  ASSERT_EQ(1u, logs().size());
  EXPECT_EQ(u"", logs()[0].className);
}

TEST_F(UtilityLogSinkTest, DroppedWhileNoFunctionIsInstalled) {
  brume::setHostLogFunction(nullptr);
  EXPECT_EQ(nullptr, brume::hostLogFunction());
  brume::utilityLog(kLogWarn, u"StringUtils", u"dropped %d", 1);
  EXPECT_TRUE(logs().empty());
}

class RecordingSink : public brume::LogSink {
 public:
  void log(int level, const char16_t* sourceFile, const char16_t* className, const char16_t* format,
           va_list args) override {
    entries.push_back({level, sourceFile, className, brume::formatWideV(format, args)});
  }
  struct Entry {
    int level;
    NativeString sourceFile;
    NativeString className;
    NativeString text;
  };
  std::vector<Entry> entries;
};

TEST_F(UtilityLogSinkTest, PerCallerSinkTakesPrecedence) {
  RecordingSink sink;
  brume::utilityLogTo(&sink, kLogWarn, u"XMLParser", u"n=%d %s", 3, u"t");
  EXPECT_TRUE(logs().empty());
  ASSERT_EQ(1u, sink.entries.size());
  EXPECT_EQ(kLogWarn, sink.entries[0].level);
  EXPECT_EQ(u"", sink.entries[0].sourceFile);
  EXPECT_EQ(u"XMLParser", sink.entries[0].className);
  EXPECT_EQ(u"n=3 t", sink.entries[0].text);
}

TEST_F(UtilityLogSinkTest, WithoutSinkGoesToTheUtilityLogFunction) {
  brume::utilityLogTo(nullptr, kLogWarn, u"StringUtils", u"n=%d", 4);
  ASSERT_EQ(1u, logs().size());
  EXPECT_EQ(u"StringUtils", logs()[0].className);
  EXPECT_EQ(u"n=4", logs()[0].text);
}

}  // namespace
