// ChildElementTexts: the same texts as stringValueForXQuery("//tavprefs/<name>") for every
// shape of body, references decoded as the parser decodes them, and U+0000 kept.
#include "xml/child_element_texts.h"

#include <algorithm>
#include <iterator>
#include <random>

#include "brumeutils/utf.h"
#include "xml/character_references.h"
#include "xml/flat_child_texts.h"
#include "xml_test_support.h"

namespace xmltest {
namespace {

using brume::ChildElementTexts;

constexpr const char* kNames[] = {"appID", "key", "value"};
constexpr const char* kAppID[] = {"appID"};

// What the parser's queries read, "<none>" for no element.
std::vector<std::string> byQueries(const std::string& xml) {
  brume::XMLParser parser;
  std::vector<std::string> texts;
  const bool parsed = parser.initWithXMLString(u16(xml));
  for (const char* name : kNames) {
    NativeString value;
    const bool found = parsed && parser.stringValueForXQuery(u"//tavprefs/" + u16(name), value);
    texts.push_back(found ? u8(value) : "<none>");
  }
  return texts;
}

std::vector<std::string> byReader(const std::string& xml) {
  const ChildElementTexts reader(u16(xml), "tavprefs", kNames, std::size(kNames));
  std::vector<std::string> texts;
  for (size_t i = 0; i < std::size(kNames); ++i) {
    texts.push_back(reader.text(i) ? u8(*reader.text(i)) : "<none>");
  }
  return texts;
}

TEST(ChildElementTextsTest, ReadsWhatTheQueriesRead) {
  const std::string kBodies[] = {
      "<tavprefs><appID>a</appID><key>k</key><value>v</value></tavprefs>",
      "<tavprefs><appID/><key></key></tavprefs>",
      "<tavprefs><appID>first</appID><appID>second</appID></tavprefs>",
      "<tavprefs><x><tavprefs><appID>inner</appID></tavprefs></x><appID>outer</appID></tavprefs>",
      "<x><tavprefs><key>deep</key></tavprefs><tavprefs><key>later</key></tavprefs></x>",
      "<tavprefs><appID>a<b>c</b><![CDATA[<&d>]]><!--no-->e</appID></tavprefs>",
      "<tavprefs><value>  </value><key> x </key></tavprefs>",
      "<tavprefs><value>a\r\nb\rc</value></tavprefs>",
      "<tavprefs><value>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;&#X43;&unknown;</value></tavprefs>",
      "<tavprefs><x:appID>ns</x:appID><appid>case</appid></tavprefs>",
      "<appID>root</appID>",
      "<other><appID>elsewhere</appID></other>",
      "<tavprefs><appID>unclosed</tavprefs>",
      "<!DOCTYPE tavprefs><tavprefs><appID>a</appID></tavprefs>",
      "<tavprefs/><tavprefs><appID>two roots</appID></tavprefs>",
      "",
      "<?xml version=\"1.0\"?><tavprefs><key>\xC3\xA9\xE2\x82\xAC</key></tavprefs>",
  };
  for (const std::string& body : kBodies) {
    EXPECT_EQ(byReader(body), byQueries(body)) << body;
  }
}

// Bodies made of pieces of every kind, well-formed or not, plain or not: the reader (which
// takes plain bodies without the parser) reads what the queries read.
TEST(ChildElementTextsTest, AnyBodyReadsAsTheQueriesReadIt) {
  const std::vector<std::string> pieces = {"<tavprefs>",
                                           "</tavprefs>",
                                           "<appID>",
                                           "</appID>",
                                           "<key>",
                                           "</key>",
                                           "<value/>",
                                           "<value>",
                                           "</value>",
                                           "text",
                                           "a b",
                                           " ",
                                           "\n",
                                           "\t",
                                           "\r",
                                           "&amp;",
                                           "&#65;",
                                           "<!--c-->",
                                           "<![CDATA[x]]>",
                                           "\xC3\xA9",
                                           "<b>",
                                           "</b>",
                                           "<key a=\"1\">",
                                           "</key >",
                                           "<tavprefs/>",
                                           "<?xml version=\"1.0\"?>",
                                           ">",
                                           "]]>",
                                           "<x:appID>",
                                           "</x:appID>"};
  std::mt19937 random(4711);
  int plain = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string body = random() % 2 ? "<tavprefs>" : "";
    const int length = static_cast<int>(random() % 10);
    for (int i = 0; i < length; ++i) body += pieces[random() % pieces.size()];
    if (random() % 2) body += "</tavprefs>";
    ASSERT_EQ(byReader(body), byQueries(body)) << body;
    std::optional<NativeString> texts[std::size(kNames)];
    plain += brume::xml_detail::readFlatChildTexts(u16(body), "tavprefs", kNames, std::size(kNames),
                                                   texts);
  }
  EXPECT_GT(plain, 100);  // the plain shape was met, not only the parser's way
}

// The bodies hosts send take the way without the parser; anything the parser would read
// differently does not.
TEST(ChildElementTextsTest, OnlyPlainBodiesSkipTheParser) {
  const std::string plainBodies[] = {
      "<tavprefs><appID>a</appID><key>k</key><value>v ></value></tavprefs>",
      " \n<tavprefs>\n  <appID>a b</appID>\t<value/><key></key>\n</tavprefs>\n",
      "<tavprefs><value>  </value><other>x</other></tavprefs>",
      "<tavprefs><value>\xC3\xA9\xE2\x82\xAC]]></value></tavprefs>",
  };
  const std::string otherBodies[] = {
      "<tavprefs><value>a&amp;b</value></tavprefs>",
      "<tavprefs><value>a\rb</value></tavprefs>",
      "<?xml version=\"1.0\"?><tavprefs/>",
      "<tavprefs><!--c--><appID>a</appID></tavprefs>",
      "<tavprefs><appID><![CDATA[a]]></appID></tavprefs>",
      "<tavprefs><appID x=\"1\">a</appID></tavprefs>",
      "<tavprefs><appID>a<b/></appID></tavprefs>",
      "<tavprefs>text<appID>a</appID></tavprefs>",
      "<tavprefs><x:appID>a</x:appID></tavprefs>",
      "<tavprefs><appID>a</appID ></tavprefs>",
      "<tavprefs><appID>a</key></tavprefs>",
      "<tavprefs/>",
      "<other><appID>a</appID></other>",
      "<tavprefs></tavprefs><x/>",
      "\xEF\xBB\xBF<tavprefs/>",
  };
  std::optional<NativeString> texts[std::size(kNames)];
  for (const std::string& body : plainBodies) {
    EXPECT_TRUE(brume::xml_detail::readFlatChildTexts(u16(body), "tavprefs", kNames,
                                                      std::size(kNames), texts))
        << body;
    std::fill(std::begin(texts), std::end(texts), std::nullopt);
  }
  NativeString surrogate = u"<tavprefs><appID>a";
  surrogate += static_cast<char16_t>(0xD800);
  surrogate += u"</appID></tavprefs>";
  EXPECT_FALSE(brume::xml_detail::readFlatChildTexts(surrogate, "tavprefs", kNames,
                                                     std::size(kNames), texts));
  for (const std::string& body : otherBodies) {
    EXPECT_FALSE(brume::xml_detail::readFlatChildTexts(u16(body), "tavprefs", kNames,
                                                       std::size(kNames), texts))
        << body;
  }
}

// Texts made of the characters that references are made of, decoded here and by the
// parser: the same, up to the first U+0000, where the parser's text ends.
TEST(ChildElementTextsTest, ReferencesDecodeAsTheParserDecodesThem) {
  const std::vector<std::string> alphabet = {"&", "#", "x", "X", "0", "1", "2",       "9", "a",
                                             "f", "F", "A", "g", "l", "t", "m",       "p", "o",
                                             "s", "q", "u", ";", "z", " ", "\xC3\xA9"};
  std::vector<std::string> raws = {"&#4294967361;", "&#x100000041;", "&#x110000;", "&#xFFFFFFFF;",
                                   "&#xD800;",      "&#55296;",      "&#x7FF;",    "&#x800;",
                                   "&#xFFFF;",      "&#x10000;",     "&#X41;",     "&#x4g;"};
  std::mt19937 random(20261230);
  for (int round = 0; round < 20000; ++round) {
    std::string raw;
    const int length = 1 + static_cast<int>(random() % 14);
    for (int i = 0; i < length; ++i) raw += alphabet[random() % alphabet.size()];
    raws.push_back(raw);
  }
  for (const std::string& raw : raws) {
    brume::XMLParser parser;
    ASSERT_TRUE(parser.initWithXMLString(u16("<a>" + raw + "</a>"))) << raw;
    NativeString parsed;
    parser.stringValueForXQuery(u"/a", parsed);
    const std::string decoded = brume::xml_detail::decodeCharacterReferences(raw.c_str());
    EXPECT_EQ(u16(decoded.substr(0, decoded.find('\0'))), parsed) << raw;
  }
}

TEST(ChildElementTextsTest, AReferenceToZeroIsKept) {
  struct Case {
    const char* body;
    std::string text;
  } cases[] = {
      {"<tavprefs><appID>a&#0;b</appID></tavprefs>", std::string("a\0b", 3)},
      {"<tavprefs><appID>&#x0;</appID></tavprefs>", std::string(1, '\0')},
      {"<tavprefs><appID>&#0000;x</appID></tavprefs>", std::string("\0x", 2)},
      {"<tavprefs><appID>&#x100000000;</appID></tavprefs>", std::string(1, '\0')},  // wraps
      {"<tavprefs><appID><![CDATA[&#0;]]></appID></tavprefs>", "&#0;"},
      {"<tavprefs><appID>&#;&#x;&#0</appID></tavprefs>", "&#;&#x;&#0"},
  };
  for (const Case& c : cases) {
    const ChildElementTexts reader(u16(c.body), "tavprefs", kAppID, 1);
    ASSERT_NE(reader.text(0), nullptr) << c.body;
    EXPECT_EQ(brume::utf16ToUtf8(*reader.text(0)), c.text) << c.body;
  }
}

}  // namespace
}  // namespace xmltest

namespace xmltest {
namespace {

// A lone surrogate, in the body or as a reference, stays in the text where the parser's
// text has U+FFFD, so that a caller can refuse it; a pair stays the character it is.
TEST(ChildElementTextsTest, ALoneSurrogateIsKept) {
  const NativeString high(1, char16_t{0xD800});
  const NativeString low(1, char16_t{0xDFFF});
  const NativeString pair = high + char16_t{0xDC00};
  struct Case {
    NativeString body;
    NativeString text;
  } cases[] = {
      {u"<tavprefs><appID>a" + high + u"</appID></tavprefs>", u"a" + high},
      {u"<tavprefs><appID>" + low + u"&amp;</appID></tavprefs>", low + u"&"},
      {u"<tavprefs><appID>&#xD800;b</appID></tavprefs>", high + u"b"},
      {u"<tavprefs><appID>" + low + high + u"</appID></tavprefs>", low + high},
      {u"<tavprefs><appID>" + pair + u"&#1;</appID></tavprefs>", pair + u"\x01"},
      {u"<tavprefs><appID>&#x10000;</appID></tavprefs>", pair},
  };
  for (const Case& c : cases) {
    const ChildElementTexts reader(c.body, "tavprefs", kAppID, 1);
    ASSERT_NE(reader.text(0), nullptr);
    EXPECT_EQ(*reader.text(0), c.text);
  }
}

}  // namespace
}  // namespace xmltest
