#include "extension_library.h"

#include <cstdio>
#include <cstring>

#include "support/shared_library.h"

namespace e2e {

const Exports& extension() {
  static const Exports exports = [] {
    Exports e;
    testsupport::SharedLibrary library(TAVPREFS_LIBRARY_PATH);
    if (!library.loaded()) {
      ADD_FAILURE() << "cannot load " << TAVPREFS_LIBRARY_PATH << ": " << library.error();
      return e;
    }
    e.initialize = library.function<TavPrefsInitializeFunction>("initialize");
    e.processMessage = library.function<TavPrefsProcessMessageFunction>("processMessage");
    e.finalize = library.function<TavPrefsFinalizeFunction>("finalize");
    library.keepForTheProcess();  // as a host does
    return e;
  }();
  return exports;
}

std::string utf8(const Text& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

Text utf16(const std::string& text) {
  // The tests' own texts are ASCII or well-formed UTF-8.
  Text out;
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    char32_t c;
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += extra + 1;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

RequestRecord::RequestRecord(Text name_, Text body_)
    : name(std::move(name_)), body(std::move(body_)) {
  std::memset(&record_, 0, sizeof(record_));
}

HostRequestRecord* RequestRecord::get() {
  record_.version = 3;
  record_.targetKind = wide(targetKind);
  record_.targetAppletID = wide(empty_);
  record_.targetAppletVersion = wide(empty_);
  record_.targetProcessor = wide(targetProcessor);
  record_.senderAppletID = wide(empty_);
  record_.senderAppletVersion = wide(empty_);
  record_.senderInstanceID = wide(empty_);
  record_.messageName = wide(name);
  record_.messageBody = wide(body);
  record_.hostFlag1 = 1;
  record_.extraText = wide(empty_);
  return &record_;
}

Answer::~Answer() {
  if (release != nullptr) release(const_cast<tavprefs_char*>(text));
}

void send(const Text& name, const Text& body, Answer& answer) {
  RequestRecord record(name, body);
  answer.text = extension().processMessage(record.get(), &answer.release);
}

Text ask(const Text& name, const Text& inner) {
  Answer answer;
  send(name, u"<tavprefs>" + inner + u"</tavprefs>", answer);
  return answer.value();
}

const Text& ExtensionTest::startupDocument() {
  static const Text document =
      u"<CommandLineArguments><appletID>e2e</appletID><appletVersion>1</appletVersion>"
      u"<appletInstanceID>e2e-1</appletInstanceID><appletDIR>/tmp</appletDIR>"
      u"<isHighDPI>0</isHighDPI></CommandLineArguments>";
  return document;
}

void ExtensionTest::SetUp() {
  ASSERT_NE(extension().initialize, nullptr);
  HostInitRecord record = {};
  record.logCallback = &captureHostLog;
  ASSERT_EQ(extension().initialize(wide(startupDocument()), &record), 1);
  initialised_ = true;
  clearLog();
}

void ExtensionTest::TearDown() {
  if (initialised_) {
    const Text bye = u"test done";
    EXPECT_EQ(extension().finalize(wide(bye)), 1);
  }
  clearLog();
}

}  // namespace e2e
