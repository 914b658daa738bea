#include "host/message_request.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/boundary_text.h"

namespace {

// Strings a host hands over; each field has its own text so that a mix-up shows.
struct HostStrings {
  NativeString targetKind = u"Core";
  NativeString targetAppletID = u"tid";
  NativeString targetAppletVersion = u"tver";
  NativeString targetProcessor = u"proc";
  NativeString senderAppletID = u"sid";
  NativeString senderAppletVersion = u"sver";
  NativeString senderInstanceID = u"sinst";
  NativeString messageName = u"GetValue";
  NativeString messageBody = u"<tavprefs/>";
  NativeString extraText = u"extra";
};

void fillRecord(const HostStrings& s, int32_t version, HostRequestRecord& record) {
  record.version = version;
  record.targetKind = toBoundary(s.targetKind.c_str());
  record.targetAppletID = toBoundary(s.targetAppletID.c_str());
  record.targetAppletVersion = toBoundary(s.targetAppletVersion.c_str());
  record.targetProcessor = toBoundary(s.targetProcessor.c_str());
  record.senderAppletID = toBoundary(s.senderAppletID.c_str());
  record.senderAppletVersion = toBoundary(s.senderAppletVersion.c_str());
  record.senderInstanceID = toBoundary(s.senderInstanceID.c_str());
  record.messageName = toBoundary(s.messageName.c_str());
  record.messageBody = toBoundary(s.messageBody.c_str());
  record.sendVariant = 1;
  record.hostFlag1 = 0;
  record.hostFlag2 = 7;
}

void fillVersion2And3(const HostStrings& s, HostRequestRecord& record) {
  record.extraText = toBoundary(s.extraText.c_str());
  record.hostFlag3 = 3;
  record.hostFlag4 = 4;
  record.hostFlag5 = 5;
}

TEST(MessageRequestTest, DefaultRequest) {
  MessageRequest request;
  EXPECT_EQ(request.targetKind, u"Invalid");
  for (const NativeString* s :
       {&request.targetAppletID, &request.targetAppletVersion, &request.targetProcessor,
        &request.senderAppletID, &request.senderAppletVersion, &request.senderInstanceID,
        &request.extraText, &request.messageName, &request.messageBody}) {
    EXPECT_TRUE(s->empty());
  }
  EXPECT_EQ(request.hostFlag1, 1);
  EXPECT_EQ(request.sendVariant + request.hostFlag2 + request.hostFlag3 + request.hostFlag4 +
                request.hostFlag5,
            0);
}

struct VersionCase {
  int32_t version;
  bool hasExtraAndFlag3;
  bool hasFlag4And5;
};
void PrintTo(const VersionCase& row, std::ostream* os) { *os << "version " << row.version; }

class RecordVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(RecordVersionTest, CopiesTheFieldsOfItsVersion) {
  const VersionCase c = GetParam();
  HostStrings s;
  HostRequestRecord record;
  std::memset(&record, 0xAB, sizeof(record));  // whatever follows a short record
  fillRecord(s, c.version, record);
  if (c.version > 1) fillVersion2And3(s, record);
  // A version 2 record may carry anything in the version 3 bytes.
  if (c.version == 2) record.hostFlag4 = record.hostFlag5 = 9;

  MessageRequest request = MessageRequest::fromRecord(record);

  EXPECT_EQ(request.targetKind, s.targetKind);
  EXPECT_EQ(request.targetAppletID, s.targetAppletID);
  EXPECT_EQ(request.targetAppletVersion, s.targetAppletVersion);
  EXPECT_EQ(request.targetProcessor, s.targetProcessor);
  EXPECT_EQ(request.senderAppletID, s.senderAppletID);
  EXPECT_EQ(request.senderAppletVersion, s.senderAppletVersion);
  EXPECT_EQ(request.senderInstanceID, s.senderInstanceID);
  EXPECT_EQ(request.messageName, s.messageName);
  EXPECT_EQ(request.messageBody, s.messageBody);
  EXPECT_EQ(request.sendVariant, 1);
  EXPECT_EQ(request.hostFlag1, 0);
  EXPECT_EQ(request.hostFlag2, 7);
  EXPECT_EQ(request.extraText, c.hasExtraAndFlag3 ? s.extraText : u"");
  EXPECT_EQ(request.hostFlag3, c.hasExtraAndFlag3 ? 3 : 0);
  EXPECT_EQ(request.hostFlag4, c.hasFlag4And5 ? 4 : 0);
  EXPECT_EQ(request.hostFlag5, c.hasFlag4And5 ? 5 : 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, RecordVersionTest,
                         ::testing::Values(VersionCase{0, false, false},
                                           VersionCase{1, false, false},
                                           VersionCase{2, true, false}, VersionCase{3, true, true},
                                           VersionCase{7, true, true}),
                         [](const auto& info) {
                           return "version" + std::to_string(info.param.version);
                         });

TEST(MessageRequestTest, VersionOneRecordIsNotReadPastOffset43) {
  // A version 1 host may allocate only the bytes up to extraText; under AddressSanitizer
  // any read beyond them fails the test.
  HostStrings s;
  const size_t shortSize = offsetof(HostRequestRecord, extraText);
  std::unique_ptr<unsigned char, decltype(&std::free)> buffer(
      static_cast<unsigned char*>(std::malloc(shortSize)), &std::free);
  HostRequestRecord full;
  std::memset(&full, 0, sizeof(full));
  fillRecord(s, 1, full);
  std::memcpy(buffer.get(), &full, shortSize);

  MessageRequest request =
      MessageRequest::fromRecord(*reinterpret_cast<const HostRequestRecord*>(buffer.get()));
  EXPECT_EQ(request.messageName, s.messageName);
  EXPECT_TRUE(request.extraText.empty());
}

TEST(MessageRequestTest, NullExtraTextOfVersion2ReadsAsEmpty) {
  HostStrings s;
  HostRequestRecord record;
  std::memset(&record, 0, sizeof(record));
  fillRecord(s, 2, record);
  record.extraText = nullptr;
  EXPECT_TRUE(MessageRequest::fromRecord(record).extraText.empty());
}

TEST(MessageRequestTest, KeepsInvalidUtf16AndEmbeddedLengthsAsGiven) {
  HostStrings s;
  s.messageBody = NativeString(u"a") + char16_t(0xD800) + u"b" + char16_t(0xDC00);
  s.messageName = NativeString(100000, u'x');
  HostRequestRecord record;
  std::memset(&record, 0, sizeof(record));
  fillRecord(s, 3, record);
  MessageRequest request = MessageRequest::fromRecord(record);
  EXPECT_EQ(request.messageBody, s.messageBody);
  EXPECT_EQ(request.messageName.size(), 100000u);
}

TEST(MessageRequestTest, FillRecordWritesVersion3AndPointsAtTheStrings) {
  MessageRequest request;
  request.targetKind = u"Applet";
  request.targetAppletID = u"tid";
  request.senderInstanceID = u"inst";
  request.messageName = u"Name";
  request.messageBody = u"Body";
  request.extraText = u"x";
  request.sendVariant = 1;
  request.hostFlag2 = 2;
  request.hostFlag3 = 3;
  request.hostFlag4 = 4;
  request.hostFlag5 = 5;

  const HostRequestRecord* record = request.fillRecord();

  EXPECT_EQ(record->version, 3);
  EXPECT_EQ(fromBoundary(record->targetKind), request.targetKind.c_str());
  EXPECT_EQ(copyBoundaryText(record->targetAppletID), u"tid");
  EXPECT_EQ(copyBoundaryText(record->targetAppletVersion), u"");
  EXPECT_NE(record->targetAppletVersion, nullptr);  // empty strings, never null pointers
  EXPECT_EQ(copyBoundaryText(record->senderInstanceID), u"inst");
  EXPECT_EQ(copyBoundaryText(record->messageName), u"Name");
  EXPECT_EQ(copyBoundaryText(record->messageBody), u"Body");
  EXPECT_EQ(copyBoundaryText(record->extraText), u"x");
  EXPECT_EQ(record->sendVariant, 1);
  EXPECT_EQ(record->hostFlag1, 1);
  EXPECT_EQ(record->hostFlag2, 2);
  EXPECT_EQ(record->hostFlag3, 3);
  EXPECT_EQ(record->hostFlag4, 4);
  EXPECT_EQ(record->hostFlag5, 5);
  EXPECT_EQ(record->padding1, 0);
  EXPECT_EQ(record->padding2, 0);
}

TEST(MessageRequestTest, CopyDoesNotShareTheFilledRecord) {
  MessageRequest original;
  original.messageName = u"Name";
  original.fillRecord();
  MessageRequest copy = original;
  const HostRequestRecord* copied = copy.fillRecord();
  EXPECT_EQ(fromBoundary(copied->messageName), copy.messageName.c_str());
  EXPECT_NE(fromBoundary(copied->messageName), original.messageName.c_str());
}

}  // namespace
