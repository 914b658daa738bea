#pragma once
// Removes secrets from a message before its line is built.
#include "brumeutils/strings.h"

namespace brume {

constexpr char16_t kTokenSkippedMessage[] = u"Found access/device token. Log skipped.";

// 1. A message holding "eyJ" and, after it, ".eyJ" (the start of a JSON web token's
//    header and payload) is replaced by kTokenSkippedMessage; the result is then WARN.
// 2. Otherwise the text of every element of each credential key ("<password>...
//    </password>", letter case ignored) is replaced by "****" when it is not empty. An
//    element holding elements of its own key is masked whole; one left open is masked up
//    to the last closing tag of its key; an opening tag that no closing tag follows
//    encloses nothing.
// Redaction comes before any cut, so that an element is never masked only in part.
// Returns the level to write the message at: |level|, or WARN after a token was found.
int redactMessage(NativeString& message, int level);

}  // namespace brume
