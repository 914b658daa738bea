#pragma once
// The name of the logged-on user (on Linux, the effective user's login name), mixed into
// every derived vault key.
#include "brumeutils/strings.h"

// On success |out| holds the name; on failure (logged, tag "KSM") it is left as it was.
bool getUserName(NativeString& out);
