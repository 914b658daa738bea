// Saving: the bytes written, and that a failed save never leaves a half-written document.
#include <algorithm>
#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "brumeutils/log_levels.h"
#include "platform/env.h"
#include "platform/fault_injection_env.h"
#include "support/ended_process.h"
#include "xml_test_support.h"

namespace xmltest {
namespace {

using brume::kLogError;
using platform::ErrorKind;
using Op = platform::FaultInjectionEnv::Op;

constexpr char kOld[] = "<prefs><property key=\"a\">old</property></prefs>";

class XmlWriteTest : public XmlParserTest {
 protected:
  void SetUp() override {
    sandbox().makeDirectories("Brume");
    sandbox().writeFile("Brume/A.default.prefs", kOld);
    path_ = sandbox().path("Brume/A.default.prefs");
    ASSERT_TRUE(parser_.initWithXMLPath(u16(path_)));
    ASSERT_TRUE(parser_.setValueForXQuery(u"//property", u"new"));
  }
  std::vector<std::string> folderEntries() {
    std::vector<std::string> names;
    EXPECT_TRUE(platform::env().listDirectory(sandbox().path("Brume"), &names));
    return names;
  }
  std::string writeFailedMessage() const {
    return "Caught exception while writing xml data to a file at path :" + path_;
  }
  std::string path_;
};

TEST_F(XmlWriteTest, WritesUtf8WithoutDeclarationOrFormatting) {
  load(
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!--head-->\n<prefs>\n  <property "
      "key=\"\xC3\xA9\">\xE2\x82\xAC \t&lt;]]&gt;</property>\n</prefs>");
  ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
  EXPECT_EQ(
      sandbox().readFile("Brume/A.default.prefs"),
      "<!--head--><prefs><property key=\"\xC3\xA9\">\xE2\x82\xAC \t&lt;]]&gt;</property></prefs>");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"});
  EXPECT_TRUE(sink_.entries.empty()) << sink_.dump();
}

// What is written reads back as the same texts, whatever characters they hold.
TEST_F(XmlWriteTest, ValuesRoundTrip) {
  const NativeString kValues[] = {u"plain",     u"  spaced  ", u"   ", u"line\nbreak",
                                  u"tab\there", u"<&>\"'",     u"]]>", u"\u00E9\u20AC\U0001F600",
                                  u"a\r\nb",    u"a\rb",       u"\r",  u"\r\n\r"};
  for (const NativeString& value : kValues) {
    ASSERT_TRUE(parser_.setValueForXQuery(u"//property", value));
    ASSERT_TRUE(parser_.addAttributeToNode(parser_.getNodeForXQuery(u"//property"), u"key", value));
    ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
    brume::XMLParser reader;
    ASSERT_TRUE(reader.initWithXMLPath(u16(path_))) << u8(value);
    const brume::XmlNode node = reader.getNodeForXQuery(u"//property");
    NativeString read;
    ASSERT_TRUE(reader.getTextOfNode(node, read));
    // Every XML reader turns a written line end into "\n"; a CR is written as a reference.
    EXPECT_EQ(read, value) << u8(value);
    EXPECT_EQ(reader.getAttrsMapOfNode(node)[u"key"], value) << u8(value);
  }
}

// A failure at any step leaves the old document whole and no temporary file behind.
TEST_F(XmlWriteTest, FailureAtAnyStepKeepsTheOldFile) {
  struct Case {
    Op op;
    ErrorKind kind;
  };
  const Case cases[] = {{Op::kOpenWritable, ErrorKind::kAccessDenied},
                        {Op::kAppend, ErrorKind::kNoSpace},
                        {Op::kSync, ErrorKind::kIoError},
                        {Op::kClose, ErrorKind::kIoError},
                        {Op::kRename, ErrorKind::kAccessDenied}};
  for (const Case& c : cases) {
    platform::FaultInjectionEnv fault(&testsupport::baseEnv());
    platform::ScopedEnvOverride use(&fault);
    fault.failAlways(c.op, c.kind);
    sink_.entries.clear();
    EXPECT_FALSE(parser_.writeXMLToFile(u16(path_))) << static_cast<int>(c.op);
    EXPECT_EQ(sandbox().readFile("Brume/A.default.prefs"), kOld) << static_cast<int>(c.op);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"})
        << static_cast<int>(c.op);
    ASSERT_EQ(sink_.entries.size(), 1u) << sink_.dump();
    EXPECT_EQ(sink_.entries[0].level, kLogError);
    EXPECT_EQ(sink_.entries[0].text, writeFailedMessage());
  }
  // With the faults gone the same parser writes.
  ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
  EXPECT_EQ(sandbox().readFile("Brume/A.default.prefs"),
            "<prefs><property key=\"a\">new</property></prefs>");
}

TEST_F(XmlWriteTest, TheCarriageReturnOfATextIsWrittenAsAReference) {
  ASSERT_TRUE(parser_.setValueForXQuery(u"//property", u"a\rb\r\nc"));
  ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
  EXPECT_EQ(sandbox().readFile("Brume/A.default.prefs"),
            "<prefs><property key=\"a\">a&#13;b&#13;\nc</property></prefs>");
}

// The new file replaces the old one with the old one's permissions, as a write in place
// would keep them. The temporary file is made with them, so that no copy of a private
// document is ever readable by others, and no permission call is needed.
TEST_F(XmlWriteTest, TheReplacedFileKeepsItsPermissions) {
  for (const uint32_t mode : {0600u, 0640u, 0644u}) {
    ASSERT_TRUE(platform::env().setPermissions(path_, mode));
    platform::FaultInjectionEnv fault(&testsupport::baseEnv());
    platform::ScopedEnvOverride use(&fault);
    ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
    EXPECT_EQ(platform::env().pathInfo(path_).mode, mode) << std::oct << mode;
    EXPECT_EQ(fault.callCount(Op::kSetPermissions), 0) << std::oct << mode;
  }
  EXPECT_EQ(sandbox().readFile("Brume/A.default.prefs"),
            "<prefs><property key=\"a\">new</property></prefs>");
}

// Bits the creation mask takes from a new file are given back by one call; when that call
// fails, the old file stays.
TEST_F(XmlWriteTest, BitsTheCreationMaskTakesAreGivenBack) {
  constexpr uint32_t kGroupWritable = 0664;
  platform::PathInfo groupWritable;
  groupWritable.type = platform::PathType::kFile;
  groupWritable.mode = kGroupWritable;
  std::unique_ptr<platform::WritableFile> probe;
  bool rightsComplete = false;
  ASSERT_TRUE(platform::env().openReplacement(sandbox().path("probe"), path_, groupWritable, &probe,
                                              &rightsComplete));
  if (rightsComplete) GTEST_SKIP() << "no creation mask to meet";
  ASSERT_TRUE(platform::env().setPermissions(path_, kGroupWritable));
  {
    platform::FaultInjectionEnv fault(&testsupport::baseEnv());
    platform::ScopedEnvOverride use(&fault);
    fault.failOnce(Op::kSetPermissions, ErrorKind::kAccessDenied);
    EXPECT_FALSE(parser_.writeXMLToFile(u16(path_)));
    EXPECT_EQ(sandbox().readFile("Brume/A.default.prefs"), kOld);
    ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
    EXPECT_EQ(fault.callCount(Op::kSetPermissions), 2);
  }
  EXPECT_EQ(platform::env().pathInfo(path_).mode, kGroupWritable);
}

// After the rename the folder is synced, so that the new document is the one the disk
// holds after a crash. A failed sync fails the save, although the new bytes are in place.
TEST_F(XmlWriteTest, TheFolderIsSyncedAfterTheRename) {
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
  EXPECT_EQ(fault.callCount(Op::kSyncDirectory), 1);

  fault.clear();
  fault.failOnce(Op::kRename, ErrorKind::kAccessDenied);
  EXPECT_FALSE(parser_.writeXMLToFile(u16(path_)));
  EXPECT_EQ(fault.callCount(Op::kSyncDirectory), 0);

  fault.clear();
  fault.failAlways(Op::kSyncDirectory, ErrorKind::kIoError, sandbox().path("Brume"));
  sink_.entries.clear();
  EXPECT_FALSE(parser_.writeXMLToFile(u16(path_)));
  EXPECT_EQ(fault.injectedCount(Op::kSyncDirectory), 1);
  EXPECT_TRUE(sink_.contains(kLogError, writeFailedMessage())) << sink_.dump();
  EXPECT_EQ(sandbox().readFile("Brume/A.default.prefs"),
            "<prefs><property key=\"a\">new</property></prefs>");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"});
}

// Temporary files of this document left by processes that no longer run go with the next
// write; those of a running process, of other documents, and other names stay.
TEST_F(XmlWriteTest, TemporaryFilesOfEndedWritersAreRemoved) {
  const std::string ended = std::to_string(testsupport::endedProcessId());
  const std::string running = std::to_string(platform::env().processId());
  const std::vector<std::string> kept = {
      "A.default.prefs.tmp-" + running + "-7", "B.default.prefs.tmp-" + ended + "-1",
      "A.default.prefs.tmp-" + ended + "-x", "A.default.prefs.damaged"};
  for (const std::string& name : kept) sandbox().writeFile("Brume/" + name, "kept");
  sandbox().writeFile("Brume/A.default.prefs.tmp-" + ended + "-3", "<prefs><prop");
  sandbox().writeFile("Brume/A.default.prefs.tmp-" + ended + "-4", "");
  ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
  std::vector<std::string> expected = kept;
  expected.push_back("A.default.prefs");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> entries = folderEntries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, expected);
}

TEST_F(XmlWriteTest, ATemporaryNameInUseIsSkipped) {
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  fault.failOnce(Op::kOpenWritable, ErrorKind::kAlreadyExists);
  ASSERT_TRUE(parser_.writeXMLToFile(u16(path_)));
  EXPECT_EQ(fault.callCount(Op::kOpenWritable), 2);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"A.default.prefs"});
}

TEST_F(XmlWriteTest, AReadOnlyFileIsNotReplaced) {
  platform::FaultInjectionEnv fault(&testsupport::baseEnv());
  platform::ScopedEnvOverride use(&fault);
  fault.reportReadOnly("A.default.prefs");
  EXPECT_FALSE(parser_.writeXMLToFile(u16(path_)));
  EXPECT_EQ(sandbox().readFile("Brume/A.default.prefs"), kOld);
  EXPECT_TRUE(sink_.contains(kLogError, writeFailedMessage())) << sink_.dump();
  EXPECT_EQ(fault.callCount(Op::kOpenWritable), 0);
}

TEST_F(XmlWriteTest, MissingFolderFails) {
  const std::string path = sandbox().path("absent/A.default.prefs");
  EXPECT_FALSE(parser_.writeXMLToFile(u16(path)));
  EXPECT_FALSE(sandbox().exists("absent"));
  EXPECT_TRUE(sink_.contains(kLogError,
                             "Caught exception while writing xml data to a file at path :" + path))
      << sink_.dump();
}

TEST_F(XmlWriteTest, ASymbolicLinkIsWrittenThrough) {
  sandbox().writeFile("Brume/real.prefs", kOld);
  sandbox().makeSymlink(sandbox().path("Brume/real.prefs"), "Brume/link.prefs");
  ASSERT_TRUE(parser_.writeXMLToFile(u16(sandbox().path("Brume/link.prefs"))));
  EXPECT_EQ(sandbox().readFile("Brume/real.prefs"),
            "<prefs><property key=\"a\">new</property></prefs>");
  EXPECT_EQ(platform::env().pathInfo(sandbox().path("Brume/link.prefs")).type,
            platform::PathType::kSymlink);
}

TEST_F(XmlParserTest, CreatesANewFile) {
  load("<prefs></prefs>");
  ASSERT_TRUE(parser_.writeXMLToFile(nativePath("new.prefs")));
  EXPECT_EQ(sandbox().readFile("new.prefs"), "<prefs/>");
}

}  // namespace
}  // namespace xmltest
