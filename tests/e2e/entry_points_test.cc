// The three exports as a host calls them: arguments, answers and their ownership, and the
// lines the host's logging callback receives.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "extension_library.h"
#include "support/shared_library.h"

namespace e2e {
namespace {

unsigned char TAVPREFS_CALL sentinelRelease(void*) { return 0; }

const Text kNoSuchCommand = u"NoSuchCommand";

std::vector<LogLine> linesWithText(const Text& text) {
  std::vector<LogLine> found;
  for (const LogLine& line : logLines()) {
    if (line.text == text) found.push_back(line);
  }
  return found;
}

TEST(InitializeTest, NullArgumentsAnswerZeroAndLogNothing) {
  testsupport::Sandbox sandbox;
  clearLog();
  HostInitRecord record = {};
  record.logCallback = &captureHostLog;
  const Text xml = u"<CommandLineArguments/>";
  EXPECT_EQ(extension().initialize(nullptr, &record), 0);
  EXPECT_EQ(extension().initialize(wide(xml), nullptr), 0);
  EXPECT_EQ(extension().finalize(nullptr), 0);
  EXPECT_TRUE(logLines().empty());
}

TEST(InitializeTest, LogsTheStartUpDocumentAndTheFinalText) {
  testsupport::Sandbox sandbox;
  clearLog();
  HostInitRecord record = {};
  record.logCallback = &captureHostLog;
  const Text xml = u"<CommandLineArguments><appletID>%s%d</appletID></CommandLineArguments>";
  ASSERT_EQ(extension().initialize(wide(xml), &record), 1);
  const Text bye = u"bye %s";
  ASSERT_EQ(extension().finalize(wide(bye)), 1);

  std::vector<LogLine> started = linesWithText(u"Initialize called: " + xml);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].level, 30);
  EXPECT_EQ(started[0].component, u"TavPrefsCoreExt");
  EXPECT_EQ(started[0].className, u"");
  // Formatted by the extension: the start-up document is never read as a format.
  EXPECT_EQ(started[0].format, u"%s");
  std::vector<LogLine> finished = linesWithText(u"Finalize called: bye %s");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].level, 30);
  EXPECT_EQ(finished[0].context1 + finished[0].context2, u"");
  clearLog();
}

TEST(InitializeTest, NullLogCallbackWorksAndLogsNothing) {
  testsupport::Sandbox sandbox;
  clearLog();
  HostInitRecord record = {};
  const Text xml = u"<CommandLineArguments/>";
  ASSERT_EQ(extension().initialize(wide(xml), &record), 1);
  Answer answer;
  send(kNoSuchCommand, u"<tavprefs/>", answer);
  EXPECT_EQ(answer.value(), u"");
  const Text bye = u"bye";
  EXPECT_EQ(extension().finalize(wide(bye)), 1);
  EXPECT_TRUE(logLines().empty());
}

TEST(FreshLibraryTest, ProcessMessageBeforeInitializeAnswersTheStaticEmptyText) {
  // A copy under another path is a library of its own, with its state as loading left it.
  testsupport::Sandbox sandbox;
  const std::string copy = sandbox.path(
      "tmp/fresh-copy-" + std::filesystem::path(TAVPREFS_LIBRARY_PATH).filename().string());
  std::filesystem::copy_file(TAVPREFS_LIBRARY_PATH, copy);
  testsupport::SharedLibrary library(copy);
  ASSERT_TRUE(library.loaded()) << library.error();
  // Kept loaded: unloading would drop the objects its libraries keep until process exit.
  library.keepForTheProcess();
  auto process = library.function<TavPrefsProcessMessageFunction>("processMessage");
  ASSERT_NE(process, nullptr);
  ASSERT_NE(process, extension().processMessage);

  clearLog();
  RequestRecord request(u"GetValue", u"<tavprefs><appID>a</appID><key>k</key></tavprefs>");
  HostReleaseFunction release = &sentinelRelease;
  const tavprefs_char* answer = process(request.get(), &release);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(copyText(answer), u"");
  EXPECT_EQ(release, nullptr);
  EXPECT_TRUE(logLines().empty());
}

class EntryPointsTest : public ExtensionTest {};

// Which field of the record is null.
enum class NullField {
  kRecord,
  kReleaseSlot,
  kTargetKind,
  kTargetAppletID,
  kTargetAppletVersion,
  kTargetProcessor,
  kSenderAppletID,
  kSenderAppletVersion,
  kSenderInstanceID,
  kMessageName,
  kMessageBody,
};

// The field left null, as the test's name.
std::string nullFieldName(NullField field) {
  static const char* const kNames[] = {"Record",         "ReleaseSlot",         "TargetKind",
                                       "TargetAppletID", "TargetAppletVersion", "TargetProcessor",
                                       "SenderAppletID", "SenderAppletVersion", "SenderInstanceID",
                                       "MessageName",    "MessageBody"};
  return kNames[static_cast<int>(field)];
}
void PrintTo(NullField field, std::ostream* os) { *os << nullFieldName(field); }

class InvalidArgumentsTest : public EntryPointsTest,
                             public ::testing::WithParamInterface<NullField> {};

TEST_P(InvalidArgumentsTest, AnswersInvalidArgumentsAndLeavesTheReleaseSlot) {
  RequestRecord request(u"GetValue", u"<tavprefs><appID>a</appID><key>k</key></tavprefs>");
  HostRequestRecord* record = request.get();
  switch (GetParam()) {
    case NullField::kRecord:
      record = nullptr;
      break;
    case NullField::kReleaseSlot:
      break;
    case NullField::kTargetKind:
      record->targetKind = nullptr;
      break;
    case NullField::kTargetAppletID:
      record->targetAppletID = nullptr;
      break;
    case NullField::kTargetAppletVersion:
      record->targetAppletVersion = nullptr;
      break;
    case NullField::kTargetProcessor:
      record->targetProcessor = nullptr;
      break;
    case NullField::kSenderAppletID:
      record->senderAppletID = nullptr;
      break;
    case NullField::kSenderAppletVersion:
      record->senderAppletVersion = nullptr;
      break;
    case NullField::kSenderInstanceID:
      record->senderInstanceID = nullptr;
      break;
    case NullField::kMessageName:
      record->messageName = nullptr;
      break;
    case NullField::kMessageBody:
      record->messageBody = nullptr;
      break;
  }
  HostReleaseFunction release = &sentinelRelease;
  HostReleaseFunction* slot = GetParam() == NullField::kReleaseSlot ? nullptr : &release;
  const tavprefs_char* first = extension().processMessage(record, slot);
  const tavprefs_char* second = extension().processMessage(record, slot);
  EXPECT_EQ(copyText(first), u"InvalidArguments");
  EXPECT_EQ(first, second);  // static, never freed by the host
  EXPECT_EQ(release, &sentinelRelease);
  EXPECT_TRUE(logLines().empty());  // nothing was dispatched
}

INSTANTIATE_TEST_SUITE_P(Fields, InvalidArgumentsTest,
                         ::testing::Values(NullField::kRecord, NullField::kReleaseSlot,
                                           NullField::kTargetKind, NullField::kTargetAppletID,
                                           NullField::kTargetAppletVersion,
                                           NullField::kTargetProcessor, NullField::kSenderAppletID,
                                           NullField::kSenderAppletVersion,
                                           NullField::kSenderInstanceID, NullField::kMessageName,
                                           NullField::kMessageBody),
                         [](const auto& info) { return nullFieldName(info.param); });

TEST_F(EntryPointsTest, NullExtraTextOfAVersion2RecordIsAccepted) {
  RequestRecord request(kNoSuchCommand, u"");
  HostRequestRecord* record = request.get();
  record->version = 2;
  record->extraText = nullptr;
  Answer answer;
  answer.text = extension().processMessage(record, &answer.release);
  EXPECT_EQ(answer.value(), u"");
}

TEST_F(EntryPointsTest, UnknownMessageLogsTheWarningAndAnswersTheStaticEmptyText) {
  Answer answer;
  answer.release = &sentinelRelease;
  send(u"Anything", u"<tavprefs/>", answer);
  ASSERT_NE(answer.text, nullptr);
  EXPECT_EQ(answer.value(), u"");
  EXPECT_EQ(answer.release, nullptr);

  std::vector<LogLine> lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 20);
  EXPECT_EQ(lines[0].component, u"TavPrefsCoreExt");
  EXPECT_EQ(lines[0].className, u"AppletMessageManager");
  EXPECT_EQ(lines[0].context2, u"");
  EXPECT_EQ(lines[0].format, u"MethodNotFound");
  EXPECT_EQ(lines[0].text, u"WARN: Anything message is not defined");

  // The same static text every time.
  Answer again;
  send(u"Other", u"", again);
  EXPECT_EQ(again.text, answer.text);
}

TEST_F(EntryPointsTest, TargetProcessorNamingNothingReachesTheDefaultProcessor) {
  RequestRecord request(u"Anything", u"");
  request.targetProcessor = u"NoSuchProcessor";
  Answer answer;
  answer.text = extension().processMessage(request.get(), &answer.release);
  EXPECT_EQ(answer.value(), u"");
  EXPECT_EQ(linesWithText(u"WARN: Anything message is not defined").size(), 1u);
}

TEST_F(EntryPointsTest, VersionOneRecordEndingAtOffset43IsAccepted) {
  // Only the bytes a version 1 host owns; AddressSanitizer fails any read past them.
  RequestRecord request(u"Anything", u"");
  HostRequestRecord* full = request.get();
  full->version = 1;
  const size_t shortSize = offsetof(HostRequestRecord, extraText);
  std::unique_ptr<unsigned char, decltype(&std::free)> shortRecord(
      static_cast<unsigned char*>(std::malloc(shortSize)), &std::free);
  std::memcpy(shortRecord.get(), full, shortSize);
  Answer answer;
  answer.text = extension().processMessage(
      reinterpret_cast<const HostRequestRecord*>(shortRecord.get()), &answer.release);
  EXPECT_EQ(answer.value(), u"");
  EXPECT_EQ(linesWithText(u"WARN: Anything message is not defined").size(), 1u);
}

TEST_F(EntryPointsTest, FormatCharactersInTheNameStayText) {
  Answer answer;
  send(u"%s%s%s%n", u"", answer);
  EXPECT_EQ(linesWithText(u"WARN: %s%s%s%n message is not defined").size(), 1u);
}

TEST_F(EntryPointsTest, BadTextDoesNotHurt) {
  const Text loneSurrogates = Text(u"a") + char16_t(0xD800) + u"b" + char16_t(0xDFFF);
  const Text hugeBody = u"<tavprefs><appID>" + Text(4 * 1024 * 1024, u'x') + u"</appID></tavprefs>";
  Text deeplyNested = u"<tavprefs><appID>a</appID><key>k</key>";
  for (int i = 0; i < 100000; ++i) deeplyNested += u"<d>";
  for (int i = 0; i < 100000; ++i) deeplyNested += u"</d>";
  deeplyNested += u"</tavprefs>";
  struct Case {
    Text name, body;
  } cases[] = {
      {loneSurrogates, loneSurrogates},
      {u"GetValue", loneSurrogates},
      {u"SetValue", u"<tavprefs><appID>" + loneSurrogates + u"</appID><key>k</key></tavprefs>"},
      {u"GetValue", hugeBody},
      {Text(100000, u'N'), hugeBody},
      {u"GetValue", u"<tavprefs><unclosed>"},
      {u"GetValue", deeplyNested},
      {u"GetValue", u"<!DOCTYPE x [<!ENTITY a 'b'>]><tavprefs>&a;</tavprefs>"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    Answer answer;
    send(c.name, c.body, answer);
    EXPECT_NE(answer.text, nullptr);
  }
  std::vector<LogLine> lines =
      linesWithText(u"WARN: " + loneSurrogates + u" message is not defined");
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(EntryPointsTest, InitializeAgainAfterFinalizeCreatesAFreshStore) {
  const Text read = u"<tavprefs><appID>a</appID><key>k</key><default>d</default></tavprefs>";
  const Text bye = u"bye";
  ASSERT_EQ(extension().finalize(wide(bye)), 1);
  Answer afterFinalize;
  send(u"GetValue", read, afterFinalize);
  EXPECT_EQ(afterFinalize.value(), u"Failure");  // the store is gone

  HostInitRecord record = {};
  record.logCallback = &captureHostLog;
  const Text xml = u"<CommandLineArguments/>";
  ASSERT_EQ(extension().initialize(wide(xml), &record), 1);
  Answer again;
  send(u"GetValue", read, again);
  EXPECT_EQ(again.value(), u"d");
  Answer unknown;
  send(u"Anything", u"", unknown);
  EXPECT_EQ(unknown.value(), u"");
}

}  // namespace
}  // namespace e2e
