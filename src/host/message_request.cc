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

void MessageRequest::copyFields(const MessageRequest& other) {
  targetKind = other.targetKind;
  targetAppletID = other.targetAppletID;
  targetAppletVersion = other.targetAppletVersion;
  targetProcessor = other.targetProcessor;
  senderAppletID = other.senderAppletID;
  senderAppletVersion = other.senderAppletVersion;
  senderInstanceID = other.senderInstanceID;
  extraText = other.extraText;
  messageName = other.messageName;
  messageBody = other.messageBody;
  sendVariant = other.sendVariant;
  hostFlag1 = other.hostFlag1;
  hostFlag2 = other.hostFlag2;
  hostFlag3 = other.hostFlag3;
  hostFlag4 = other.hostFlag4;
  hostFlag5 = other.hostFlag5;
}

void MessageRequest::moveFields(MessageRequest& other) noexcept {
  targetKind = std::move(other.targetKind);
  targetAppletID = std::move(other.targetAppletID);
  targetAppletVersion = std::move(other.targetAppletVersion);
  targetProcessor = std::move(other.targetProcessor);
  senderAppletID = std::move(other.senderAppletID);
  senderAppletVersion = std::move(other.senderAppletVersion);
  senderInstanceID = std::move(other.senderInstanceID);
  extraText = std::move(other.extraText);
  messageName = std::move(other.messageName);
  messageBody = std::move(other.messageBody);
  sendVariant = other.sendVariant;
  hostFlag1 = other.hostFlag1;
  hostFlag2 = other.hostFlag2;
  hostFlag3 = other.hostFlag3;
  hostFlag4 = other.hostFlag4;
  hostFlag5 = other.hostFlag5;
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
