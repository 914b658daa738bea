// Preference documents as preference_document reads them: the bytes of one ".prefs" file.
#include <string>

#include "seeds.h"

namespace fuzzseeds {
namespace {

// |text| (ASCII and two-byte UTF-8 only) as UTF-16LE with its byte-order mark.
std::string utf16le(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned unit = static_cast<unsigned char>(text[i]);
    if ((unit & 0xE0) == 0xC0 && i + 1 < text.size()) {
      unit = ((unit & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
    }
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

}  // namespace

SeedSet preferenceDocumentSeeds() {
  return {
      {"values.prefs",
       "<prefs><property key=\"colour\">blue</property><property key=\"size\">10</property>"
       "</prefs>"},
      {"markup.prefs",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- kept --><prefs>"
       "<property key=\"a&amp;b\">&lt;x&gt; &amp; \"y\"</property>"
       "<property key=\"cdata\"><![CDATA[<raw> & text]]></property>"
       "<property key=\"blank\"> </property><property>no key</property>"
       "<property key=\"tab&#9;key\">line&#10;two</property><?pi data?></prefs>"},
      {"duplicates.prefs",
       "<prefs><property key=\"k\">first</property><property key=\"k\">second</property>"
       "<prefs><property key=\"nested\">n</property></prefs>"
       "<property key=\"mixed\">a<b>c</b>d</property></prefs>"},
      {"damaged.prefs", "<prefs><property key=\"colour\">blue</property><prop"},
      {"other-root.prefs",
       "<settings><prefs><property key=\"inner\">1</property></prefs></settings>"},
      {"utf16.prefs", utf16le("<prefs><property key=\"gr\xC3\xB6\xC3\x9F"
                              "e\">\xC3\xBC"
                              "ber"
                              "</property></prefs>")},
  };
}

}  // namespace fuzzseeds
