#pragma once
// Helpers of the XMLParser tests: a sink that records what the parser logs, and a fixture
// with a sandbox and a parser that reports to that sink.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "brumeutils/string_utils.h"
#include "brumeutils/utility_log_sink.h"
#include "brumeutils/wide_format.h"
#include "support/sandbox.h"
#include "xml/xml_parser.h"

namespace xmltest {

struct LogEntry {
  int level = 0;
  std::string className;
  std::string text;  // the formatted message, UTF-8
};

class RecordingSink : public brume::LogSink {
 public:
  void log(int level, const char16_t* /*sourceFile*/, const char16_t* className,
           const char16_t* format, va_list args) override {
    entries.push_back(
        {level, brume::toUtf8(className), brume::toUtf8(brume::formatWideV(format, args))});
  }
  // "level text" lines, for readable failure output.
  std::string dump() const {
    std::string out;
    for (const LogEntry& e : entries) out += std::to_string(e.level) + " " + e.text + "\n";
    return out;
  }
  bool contains(int level, const std::string& text) const {
    for (const LogEntry& e : entries) {
      if (e.level == level && e.text == text && e.className == "XMLParser") return true;
    }
    return false;
  }
  std::vector<LogEntry> entries;
};

inline NativeString u16(const std::string& utf8) { return brume::toNative(utf8); }
inline std::string u8(const NativeString& text) { return brume::toUtf8(text); }

class XmlParserTest : public testsupport::SandboxTest {
 protected:
  // Parses |xml| into parser_; fails the test when it does not parse.
  void load(const std::string& xml) { ASSERT_TRUE(parser_.initWithXMLString(u16(xml))) << xml; }
  std::string text(const std::string& query) {
    NativeString value;
    return parser_.stringValueForXQuery(u16(query), value) ? u8(value) : "<none>";
  }
  NativeString nativePath(const std::string& relative) { return u16(sandbox().path(relative)); }

  RecordingSink sink_;
  brume::XMLParser parser_{&sink_};
};

}  // namespace xmltest
