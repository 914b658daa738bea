#include "extension_library.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace e2e {
namespace {

std::mutex g_logMutex;
std::vector<LogLine> g_log;  // GUARDED_BY(g_logMutex)

template <typename F>
F lookUp(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

// Enough of the wide printf rules for the extension's formats: %s/%ls wide strings,
// %hs/%S narrow strings, %d %i %u %ld %lu %x and %%. Anything else ends the formatting
// and the rest of the format is kept as it is.
Text formatLine(const char16_t* format, va_list args) {
  Text out;
  for (const char16_t* p = format; *p != 0; ++p) {
    if (*p != u'%') {
      out += *p;
      continue;
    }
    const char16_t* start = p++;
    bool isLong = false, isShort = false;
    if (*p == u'l')
      isLong = true, ++p;
    else if (*p == u'h')
      isShort = true, ++p;
    switch (*p) {
      case u'%':
        out += u'%';
        break;
      case u's':
        if (isShort) {
          out += utf16(va_arg(args, const char*));
        } else {
          const char16_t* s = va_arg(args, const char16_t*);
          out += s ? Text(s) : Text(u"(null)");
        }
        break;
      case u'S':
        out += utf16(va_arg(args, const char*));
        break;
      case u'd':
      case u'i':
        out += utf16(std::to_string(isLong ? va_arg(args, long) : va_arg(args, int)));
        break;
      case u'u':
        out += utf16(std::to_string(isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned)));
        break;
      case u'x': {
        char hex[24];
        std::snprintf(hex, sizeof(hex), "%lx",
                      isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned));
        out += utf16(hex);
        break;
      }
      default:
        out += Text(start);
        return out;
    }
  }
  return out;
}

}  // namespace

const Exports& extension() {
  static const Exports exports = [] {
    Exports e;
    void* library = dlopen(TAVPREFS_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      ADD_FAILURE() << "cannot load " << TAVPREFS_LIBRARY_PATH << ": " << dlerror();
      return e;
    }
    e.initialize = lookUp<TavPrefsInitializeFunction>(library, "initialize");
    e.processMessage = lookUp<TavPrefsProcessMessageFunction>(library, "processMessage");
    e.finalize = lookUp<TavPrefsFinalizeFunction>(library, "finalize");
    return e;  // kept loaded for the process, as a host does
  }();
  return exports;
}

std::vector<LogLine> logLines() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  return g_log;
}

void clearLog() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_log.clear();
}

void TAVPREFS_CALL recordLog(int32_t level, const tavprefs_char* component,
                             const tavprefs_char* className, const tavprefs_char* context1,
                             const tavprefs_char* context2, const tavprefs_char* format, ...) {
  LogLine line{level,
               copyText(component),
               copyText(className),
               copyText(context1),
               copyText(context2),
               copyText(format),
               {}};
  va_list args;
  va_start(args, format);
  // The extension's MethodNotFound call puts its tag where the format goes and passes the
  // warning's own format and the message name after it; show the warning as a host would.
  if (line.format == u"MethodNotFound") {
    const tavprefs_char* warning = va_arg(args, const tavprefs_char*);
    line.text = formatLine(reinterpret_cast<const char16_t*>(warning), args);
  } else {
    line.text = formatLine(reinterpret_cast<const char16_t*>(format), args);
  }
  va_end(args);
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_log.push_back(std::move(line));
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
  record.logCallback = &recordLog;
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
