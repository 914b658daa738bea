#pragma once
// One message of the process logger with the fields of its line.
#include <cstdint>

#include "brumeutils/strings.h"

namespace brume {

// The logger fills everything but the timestamp and the thread; the target adds those
// when it writes the line.
struct LogMessage {
  NativeString timestamp;
  int level = 0;
  NativeString processId;
  NativeString component;  // "NIM"
  NativeString module;     // "KSM"
  NativeString tag;
  NativeString field1;  // stays empty
  NativeString field2;  // stays empty
  NativeString threadId;
  NativeString text;
  // The numbers the processId and threadId fields were last written from, so that a
  // message reused line after line writes their digits again only when they change.
  uint64_t processIdValue = 0;
  uint64_t threadIdValue = 0;
  // The text's secrets are masked already (the process logger does it before the cut).
  bool redacted = false;
};

}  // namespace brume
