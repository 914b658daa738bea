// XMLParser on a typical request body: parsing alone, and parsing followed by the XPath
// reads of the six arguments a "SetValue" handler takes.
#include <benchmark/benchmark.h>

#include "xml/xml_parser.h"

namespace {

// The JSON quotes can stand unescaped because they are in element text, not in an attribute.
constexpr char16_t kSetValueBody[] =
    u"<tavprefs><appID>com.varnell.quillane.settings</appID><key>windowPlacement</key>"
    u"<value>{\"x\":120,\"y\":80,\"width\":1280,\"height\":800,\"maximized\":false}</value>"
    u"<encrypted>false</encrypted><persist>true</persist><global>true</global></tavprefs>";

// Each path names an element that kSetValueBody holds once; a path added here without its element
// there ends the read benchmark with an error.
constexpr const char16_t* kArguments[] = {
    u"//tavprefs/appID",     u"//tavprefs/key",     u"//tavprefs/value",
    u"//tavprefs/encrypted", u"//tavprefs/persist", u"//tavprefs/global",
};

void BM_XmlParseRequestBody(benchmark::State& state) {
  // Built before the loop, so the copy into a NativeString is not timed.
  const NativeString body = kSetValueBody;
  for (auto _ : state) {
    // A new parser for every pass, so its construction and destruction count in the measured time.
    brume::XMLParser parser;
    if (!parser.initWithXMLString(body)) {
      state.SkipWithError("the request body did not parse");
      return;
    }
  }
  // size() counts UTF-16 units of two bytes each, so a body of 300 units adds 600 bytes per
  // iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size() * 2));
}
BENCHMARK(BM_XmlParseRequestBody);

void BM_XmlParseAndReadArguments(benchmark::State& state) {
  const NativeString body = kSetValueBody;
  for (auto _ : state) {
    brume::XMLParser parser;
    parser.initWithXMLString(body);
    for (const char16_t* query : kArguments) {
      // Declared inside the loop so that no query reuses the buffer of the one before.
      NativeString value;
      if (!parser.stringValueForXQuery(query, value)) {
        state.SkipWithError("an argument of the request body was not found");
        // Leaves both loops at once, so the remaining queries are not run after an error.
        return;
      }
      benchmark::DoNotOptimize(value.data());
    }
  }
}
BENCHMARK(BM_XmlParseAndReadArguments);

}  // namespace
