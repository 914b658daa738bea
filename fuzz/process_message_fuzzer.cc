// process_message: requests through the three exports, as a host sends them.
//
// An input is a sequence of at most kMaxRequests requests, each
//   control byte, name, 0x00, body, 0x00, extraText, 0x00
// The control byte holds the record version in bits 0-1 (1, 2, 3, 1), a null messageBody in
// bit 2, a null extraText in bit 3, and in bit 4 every flag byte 0xFF. The texts become
// UTF-16 through hostText(), lone surrogates included. Every input meets a fresh extension
// over an empty documents folder: initialize, the requests, finalize.
//
// A record of version 1 ends after hostFlag2's padding byte, in a heap block of exactly that
// size, so that reading a later field is an overflow.
//
// What a host relies on, for every answer:
// - it is never null;
// - an owned answer (release function set) is a heap block holding the whole text, and its
//   release function frees it and returns 1;
// - a static answer (no release function) is not on the heap;
// - a request with a null string answers the static "InvalidArguments" and leaves the
//   release slot as it was;
// - a value set is read back as set: after a SetValue answered "Success", the same body sent
//   as GetValue answers the value (a plain one as its document keeps it: a carriage return
//   reads back as a line feed, docs/xml.md).
#include <sanitizer/allocator_interface.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "brumeutils/utf.h"
#include "brumeutils/wide_format.h"
#include "prefs/request_body.h"
#include "support/fuzz_check.h"
#include "support/fuzz_sandbox.h"
#include "support/host_text.h"
#include "support/input_parts.h"
#include "tavprefs/extension.h"

namespace {

constexpr int kMaxRequests = 16;
constexpr unsigned kNullBody = 1u << 2;
constexpr unsigned kNullExtraText = 1u << 3;
constexpr unsigned kAllFlagsSet = 1u << 4;
constexpr int32_t kVersions[] = {1, 2, 3, 1};

constexpr char16_t kStartup[] =
    u"<CommandLineArguments><appletID>fuzz</appletID><appletVersion>1</appletVersion>"
    u"<appletInstanceID>fuzz-1</appletInstanceID><appletDIR>/opt/fuzz</appletDIR>"
    u"<isHighDPI>0</isHighDPI></CommandLineArguments>";
constexpr char16_t kFinalizeText[] = u"fuzz input done";
constexpr char16_t kEmpty[] = u"";
constexpr char16_t kCoreTarget[] = u"Core";
constexpr char16_t kInvalidArguments[] = u"InvalidArguments";
constexpr char16_t kSuccess[] = u"Success";
constexpr char16_t kSetValue[] = u"SetValue";
constexpr char16_t kGetValue[] = u"GetValue";
constexpr char16_t kMethodNotFound[] = u"MethodNotFound";

const tavprefs_char* boundary(const char16_t* text) {
  return reinterpret_cast<const tavprefs_char*>(text);
}

// A host that prints every line: each argument the format names is read. The
// "MethodNotFound" call carries the warning's own format as its first argument.
void TAVPREFS_CALL printingLog(int32_t, const tavprefs_char* component,
                               const tavprefs_char* className, const tavprefs_char* context1,
                               const tavprefs_char* context2, const tavprefs_char* format, ...) {
  std::u16string line = std::u16string(reinterpret_cast<const char16_t*>(component)) +
                        reinterpret_cast<const char16_t*>(className) +
                        reinterpret_cast<const char16_t*>(context1) +
                        reinterpret_cast<const char16_t*>(context2);
  va_list args;
  va_start(args, format);
  const char16_t* text = reinterpret_cast<const char16_t*>(format);
  if (std::u16string(text) == kMethodNotFound) text = va_arg(args, const char16_t*);
  line += brume::formatWideV(text, args);
  va_end(args);
}

unsigned char TAVPREFS_CALL untouchedSlot(void*) {
  fuzzsupport::failCheck("a static answer is never released", __FILE__, __LINE__);
}

struct Request {
  int32_t version = 3;
  unsigned control = 0;
  std::u16string name, body, extraText;
};

Request readRequest(fuzzsupport::InputReader& reader) {
  Request request;
  request.control = reader.byte();
  request.version = kVersions[request.control & 3];
  request.name = fuzzsupport::hostText(reader.part('\0'));
  request.body = fuzzsupport::hostText(reader.part('\0'));
  request.extraText = fuzzsupport::hostText(reader.part('\0'));
  return request;
}

template <typename T>
void put(unsigned char* record, size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

// The record in a heap block of the size its version has.
std::unique_ptr<unsigned char[]> recordFor(const Request& request) {
  const bool endsAfterFlags = request.version <= 1;
  const size_t size =
      endsAfterFlags ? offsetof(HostRequestRecord, extraText) : sizeof(HostRequestRecord);
  std::unique_ptr<unsigned char[]> record(new unsigned char[size]());
  const tavprefs_char* empty = boundary(kEmpty);
  const uint8_t flag = (request.control & kAllFlagsSet) != 0 ? 0xFF : 0;
  put(record.get(), offsetof(HostRequestRecord, version), request.version);
  put(record.get(), offsetof(HostRequestRecord, targetKind), boundary(kCoreTarget));
  for (size_t offset :
       {offsetof(HostRequestRecord, targetAppletID),
        offsetof(HostRequestRecord, targetAppletVersion),
        offsetof(HostRequestRecord, targetProcessor), offsetof(HostRequestRecord, senderAppletID),
        offsetof(HostRequestRecord, senderAppletVersion),
        offsetof(HostRequestRecord, senderInstanceID)}) {
    put(record.get(), offset, empty);
  }
  put(record.get(), offsetof(HostRequestRecord, messageName), boundary(request.name.c_str()));
  put(record.get(), offsetof(HostRequestRecord, messageBody),
      (request.control & kNullBody) != 0 ? nullptr : boundary(request.body.c_str()));
  put(record.get(), offsetof(HostRequestRecord, sendVariant), flag);
  put(record.get(), offsetof(HostRequestRecord, hostFlag1), flag != 0 ? flag : uint8_t{1});
  put(record.get(), offsetof(HostRequestRecord, hostFlag2), flag);
  if (endsAfterFlags) return record;
  put(record.get(), offsetof(HostRequestRecord, extraText),
      (request.control & kNullExtraText) != 0 ? nullptr : boundary(request.extraText.c_str()));
  for (size_t offset :
       {offsetof(HostRequestRecord, hostFlag3), offsetof(HostRequestRecord, hostFlag4),
        offsetof(HostRequestRecord, hostFlag5)}) {
    put(record.get(), offset, flag);
  }
  return record;
}

// Sends |request| and checks the answer's ownership; returns its text.
std::u16string send(const Request& request) {
  const std::unique_ptr<unsigned char[]> record = recordFor(request);
  HostReleaseFunction release = &untouchedSlot;
  const tavprefs_char* answer =
      processMessage(reinterpret_cast<const HostRequestRecord*>(record.get()), &release);
  FUZZ_CHECK(answer != nullptr, "an answer is never null");
  const std::u16string text(reinterpret_cast<const char16_t*>(answer));
  const bool onHeap = __sanitizer_get_ownership(answer) != 0;

  if ((request.control & kNullBody) != 0) {
    FUZZ_CHECK(text == kInvalidArguments, "a null string answers \"InvalidArguments\"");
    FUZZ_CHECK(release == &untouchedSlot, "a null string leaves the release slot as it was");
    FUZZ_CHECK(!onHeap, "\"InvalidArguments\" is static");
    return text;
  }
  FUZZ_CHECK(release != &untouchedSlot, "a dispatched request always sets the release slot");
  if (release == nullptr) {
    FUZZ_CHECK(!onHeap, "an answer without a release function is static");
    return text;
  }
  FUZZ_CHECK(onHeap, "an answer with a release function is owned by the host");
  FUZZ_CHECK(__sanitizer_get_allocated_size(answer) >= (text.size() + 1) * sizeof(tavprefs_char),
             "an owned answer's block holds the whole text");
  FUZZ_CHECK(release(const_cast<tavprefs_char*>(answer)) == 1, "the release function returns 1");
  return text;
}

// After a SetValue answered "Success": the same body as GetValue answers the value set,
// plain or encrypted, character for character (a lone surrogate, which UTF-8 cannot hold,
// as U+FFFD).
void readBack(const Request& set) {
  prefs::RequestBody body(set.body);
  const std::u16string text = body.text(prefs::Arg::kValue);
  const std::u16string value = brume::utf8ToUtf16(brume::utf16ToUtf8(text));
  Request get = set;
  get.name = kGetValue;
  FUZZ_CHECK(send(get) == value, "a value set is read back as set");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::enterSandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::enterSandbox().clearBrumeFolder();
  HostInitRecord init = {};
  init.logCallback = &printingLog;
  FUZZ_CHECK(initialize(boundary(kStartup), &init) == 1, "initialize answers 1");

  fuzzsupport::InputReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int i = 0; i < kMaxRequests && !reader.atEnd(); ++i) {
    const Request request = readRequest(reader);
    const std::u16string answer = send(request);
    if (request.name == kSetValue && (request.control & kNullBody) == 0 && answer == kSuccess) {
      readBack(request);
    }
  }
  FUZZ_CHECK(finalize(boundary(kFinalizeText)) == 1, "finalize answers 1");
  return 0;
}
