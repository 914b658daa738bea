#pragma once
// The user's interface language on Linux: the POSIX locale of messages. Private to the
// backend.
#include <string>

#include "platform/env.h"

namespace platform::posix {

// The language and region of |locale| ("de_CH.UTF-8@euro" gives "de" and "CH", case
// normalised); "C" and "POSIX" name no language.
UiLanguage uiLanguageOf(const std::string& locale);

// The first non-empty of LC_ALL, LC_MESSAGES and LANG; "" when none is set.
std::string messagesLocale();

}  // namespace platform::posix
