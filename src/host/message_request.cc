#include "host/message_request.h"

#include <cstring>
#include <utility>

#include "host/boundary_text.h"

MessageRequest::MessageRequest() : targetKind(kInvalidTargetKind) {
  std::memset(&record_, 0, sizeof(record_));
}

MessageRequest::MessageRequest(const MessageRequest& other) {
  std::memset(&record_, 0, sizeof(record_));
  copyFields(other);
}

MessageRequest& MessageRequest::operator=(const MessageRequest& other) {
  if (this != &other) {
    std::memset(&record_, 0, sizeof(record_));
    copyFields(other);
  }
  return *this;
}

MessageRequest::MessageRequest(MessageRequest&& other) noexcept {
  std::memset(&record_, 0, sizeof(record_));
  moveFields(other);
}

MessageRequest& MessageRequest::operator=(MessageRequest&& other) noexcept {
  if (this != &other) {
    std::memset(&record_, 0, sizeof(record_));
    moveFields(other);
  }
  return *this;
}

namespace {

// Every field a request carries besides its record, each handed to |assign| once.
template <typename Source, typename Assign>
void assignFields(MessageRequest& to, Source& from, Assign assign) {
  assign(to.targetKind, from.targetKind);
  assign(to.targetAppletID, from.targetAppletID);
  assign(to.targetAppletVersion, from.targetAppletVersion);
  assign(to.targetProcessor, from.targetProcessor);
  assign(to.senderAppletID, from.senderAppletID);
  assign(to.senderAppletVersion, from.senderAppletVersion);
  assign(to.senderInstanceID, from.senderInstanceID);
  assign(to.extraText, from.extraText);
  assign(to.messageName, from.messageName);
  assign(to.messageBody, from.messageBody);
  assign(to.sendVariant, from.sendVariant);
  assign(to.hostFlag1, from.hostFlag1);
  assign(to.hostFlag2, from.hostFlag2);
  assign(to.hostFlag3, from.hostFlag3);
  assign(to.hostFlag4, from.hostFlag4);
  assign(to.hostFlag5, from.hostFlag5);
}

}  // namespace

void MessageRequest::copyFields(const MessageRequest& other) {
  assignFields(*this, other, [](auto& to, const auto& from) { to = from; });
}

void MessageRequest::moveFields(MessageRequest& other) noexcept {
  assignFields(*this, other, [](auto& to, auto& from) noexcept { to = std::move(from); });
}

MessageRequest MessageRequest::fromRecord(const HostRequestRecord& record) {
  MessageRequest request;
  request.targetKind = copyBoundaryText(record.targetKind);
  request.targetAppletID = copyBoundaryText(record.targetAppletID);
  request.targetAppletVersion = copyBoundaryText(record.targetAppletVersion);
  request.targetProcessor = copyBoundaryText(record.targetProcessor);
  request.senderAppletID = copyBoundaryText(record.senderAppletID);
  request.senderAppletVersion = copyBoundaryText(record.senderAppletVersion);
  request.senderInstanceID = copyBoundaryText(record.senderInstanceID);
  request.messageName = copyBoundaryText(record.messageName);
  request.messageBody = copyBoundaryText(record.messageBody);
  request.sendVariant = record.sendVariant;
  request.hostFlag1 = record.hostFlag1;
  request.hostFlag2 = record.hostFlag2;
  // A version 1 host may hand a record that ends here.
  if (record.version > 1) {
    request.extraText = copyBoundaryText(record.extraText);
    request.hostFlag3 = record.hostFlag3;
  }
  if (record.version > 2) {
    request.hostFlag4 = record.hostFlag4;
    request.hostFlag5 = record.hostFlag5;
  }
  return request;
}

HostRequestRecord* MessageRequest::fillRecord() {
  std::memset(&record_, 0, sizeof(record_));
  record_.version = TAVPREFS_REQUEST_RECORD_VERSION;
  record_.targetKind = toBoundary(targetKind.c_str());
  record_.targetAppletID = toBoundary(targetAppletID.c_str());
  record_.targetAppletVersion = toBoundary(targetAppletVersion.c_str());
  record_.targetProcessor = toBoundary(targetProcessor.c_str());
  record_.senderAppletID = toBoundary(senderAppletID.c_str());
  record_.senderAppletVersion = toBoundary(senderAppletVersion.c_str());
  record_.senderInstanceID = toBoundary(senderInstanceID.c_str());
  record_.messageName = toBoundary(messageName.c_str());
  record_.messageBody = toBoundary(messageBody.c_str());
  record_.sendVariant = sendVariant;
  record_.hostFlag1 = hostFlag1;
  record_.hostFlag2 = hostFlag2;
  record_.extraText = toBoundary(extraText.c_str());
  record_.hostFlag3 = hostFlag3;
  record_.hostFlag4 = hostFlag4;
  record_.hostFlag5 = hostFlag5;
  return &record_;
}
