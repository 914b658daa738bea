// Requests as process_message reads them: control byte, name, body, extraText, each text
// ended by a zero byte (fuzz/process_message_fuzzer.cc).
#include <string>

#include "seeds.h"

namespace fuzzseeds {
namespace {

constexpr char kVersion1 = 0x00;
constexpr char kVersion2 = 0x01;
constexpr char kVersion3 = 0x02;
constexpr char kNullBody = 0x04;
constexpr char kNullExtraText = 0x08;
constexpr char kAllFlags = 0x10;

std::string request(char control, const std::string& name, const std::string& body,
                    const std::string& extraText = "") {
  return std::string(1, control) + name + '\0' + body + '\0' + extraText + '\0';
}

std::string body(const std::string& elements) { return "<tavprefs>" + elements + "</tavprefs>"; }

}  // namespace

SeedSet processMessageSeeds() {
  const std::string global = "<appID>app</appID><global>true</global>";
  const std::string person = "<appID>app</appID>";
  const std::string encrypted = global + "<encrypted>true</encrypted>";
  return {
      {"global-values",
       request(kVersion3, "SetValue", body(global + "<key>colour</key><value>blue</value>")) +
           request(kVersion3, "GetValue", body(global + "<key>colour</key><default>x</default>")) +
           request(kVersion3, "ClearValue", body(global + "<key>colour</key>")) +
           request(kVersion3, "GetValue", body(global + "<key>colour</key><default>x</default>"))},
      {"person-queue",
       request(kVersion3, "SetValue", body(person + "<key>size</key><value>10</value>")) +
           request(kVersion3, "GetValue", body(person + "<key>size</key>")) +
           request(kVersion3, "SetPersonGuid", body("<pguid>1234</pguid>")) +
           request(kVersion3, "GetValue", body(person + "<key>size</key>")) +
           request(kVersion3, "SetValue",
                   body(person + "<key>size</key><value>12</value><persist>false</persist>"))},
      {"encrypted-values",
       request(kVersion3, "SetValue", body(encrypted + "<key>token</key><value>s3cret</value>")) +
           request(kVersion3, "GetValue", body(encrypted + "<key>token</key>")) +
           request(kVersion3, "ClearValue", body(encrypted + "<key>token</key>")) +
           request(kVersion3, "GetValue",
                   body(encrypted + "<key>token</key><default>none</default>"))},
      {"other-messages",
       request(kVersion3, "Save", body(global)) +
           request(kVersion3, "ClearPrefCache", body(global + "<encrypted>false</encrypted>")) +
           request(kVersion3, "GetLocalConfigXmlPath", body(global)) +
           request(kVersion3, "Anything", "<tavprefs/>") +
           request(kVersion3, "GetValue", body("<appID>app</appID>"))},
      {"record-forms",
       // A lone high surrogate (ED A0 80), a byte that is no UTF-8 (FF), markup in values.
       request(kVersion1, "SetValue",
               body(global + "<key>k\xED\xA0\x80</key><value>v\xFF &amp; &#13;&lt;</value>")) +
           request(kVersion2, "GetValue", body(global + "<key>k</key>"), "extra \xED\xB0\x80") +
           request(kVersion3 | kAllFlags, "GetValue", body(global + "<key>k</key>"), "x") +
           request(kVersion3 | kNullBody, "GetValue", "") +
           request(kVersion2 | kNullExtraText, "SetValue", "<tavprefs><appID>app")},
  };
}

}  // namespace fuzzseeds
