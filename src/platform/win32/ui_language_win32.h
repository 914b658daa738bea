#pragma once
// The language the user reads the interface in: GetUserDefaultUILanguage, with the region
// of GetUserDefaultLangID when both share the primary language, as ISO names
// (LCIDToLocaleName). Private to src/platform/win32/.
#include <cstdint>
#include <string>

#include "platform/env.h"

namespace platform::win32 {

UiLanguage uiLanguage();

// The language id whose region counts: |userLanguage| when it has the primary language of
// |interfaceLanguage|, else |interfaceLanguage| itself.
uint16_t regionalLanguageOf(uint16_t interfaceLanguage, uint16_t userLanguage);

// The language of the locale name |interfaceLocale| and the region of |regionalLocale|
// ("de-DE" and "de-CH" give "de", "CH"). A name is "language[-Script][-REGION][_sort]":
// the language of two or three letters (lower case), the region of two letters or three
// digits (upper case), the script and the sort order passed over. No language without a
// valid language subtag; no region without a region subtag.
UiLanguage uiLanguageOf(const std::string& interfaceLocale, const std::string& regionalLocale);

}  // namespace platform::win32
