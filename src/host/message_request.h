#pragma once
// MessageRequest: the extension's own copy of one request. The host owns its record only
// for the duration of a call, so every field is copied by value; the record buffer is
// filled from the strings only when the request is sent to the host.
#include <cstdint>

#include "brumeutils/strings.h"
#include "tavprefs/extension.h"

class MessageRequest {
 public:
  // targetKind "Invalid", every other string empty, hostFlag1 = 1, the other flags 0.
  MessageRequest();
  // Copies strings and flags; the record buffer of the copy starts zero-filled, since it
  // would otherwise point into the other request's strings.
  MessageRequest(const MessageRequest& other);
  MessageRequest& operator=(const MessageRequest& other);
  MessageRequest(MessageRequest&& other) noexcept;
  MessageRequest& operator=(MessageRequest&& other) noexcept;
  ~MessageRequest() = default;

  // Copies |record| by its version: extraText and hostFlag3 only when version > 1,
  // hostFlag4 and hostFlag5 only when version > 2. Nothing past offset 43 is read from a
  // record of version 1 or lower. A null string reads as empty.
  static MessageRequest fromRecord(const HostRequestRecord& record);

  // Fills the record buffer with version 3, pointers to this request's strings and the six
  // flags, and returns it. Valid until this request is changed or destroyed.
  HostRequestRecord* fillRecord();

  NativeString targetKind;
  NativeString targetAppletID;
  NativeString targetAppletVersion;
  NativeString targetProcessor;
  NativeString senderAppletID;
  NativeString senderAppletVersion;
  NativeString senderInstanceID;
  NativeString extraText;
  NativeString messageName;
  NativeString messageBody;

  uint8_t sendVariant = 0;
  uint8_t hostFlag1 = 1;
  uint8_t hostFlag2 = 0;
  uint8_t hostFlag3 = 0;
  uint8_t hostFlag4 = 0;
  uint8_t hostFlag5 = 0;

 private:
  void copyFields(const MessageRequest& other);
  void moveFields(MessageRequest& other) noexcept;

  HostRequestRecord record_;  // zero-filled until fillRecord()
};

// targetKind of a default-constructed request.
inline constexpr NativeChar kInvalidTargetKind[] = u"Invalid";
