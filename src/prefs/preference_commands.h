#pragma once
// The seven preference commands: each parses its request body, calls the preference
// store or the configuration lookup, and forms the answer. The message processor's
// handlers only forward to these.
#include "brumeutils/strings.h"

namespace prefs {

// A command's answer: |fixedAnswer| (static, never freed) when set, else |text|.
struct CommandAnswer {
  NativeString text;
  const char16_t* fixedAnswer = nullptr;
};

extern const char16_t kAnswerSuccess[];   // "Success"
extern const char16_t kAnswerFailure[];   // "Failure"
extern const char16_t kAnswerNoOutput[];  // "<output/>"

// Message names, in the order the processor registers them.
extern const char16_t kGetValueMessage[];
extern const char16_t kSetValueMessage[];
extern const char16_t kClearValueMessage[];
extern const char16_t kSaveMessage[];
extern const char16_t kClearPrefCacheMessage[];
extern const char16_t kSetPersonGuidMessage[];
extern const char16_t kGetLocalConfigXmlPathMessage[];

// Each takes its body as its own: SetValue lets it go once read, before the value (up to
// the whole body) is stored.
CommandAnswer getValueCommand(NativeString body);
CommandAnswer setValueCommand(NativeString body);
CommandAnswer clearValueCommand(NativeString body);
CommandAnswer saveCommand(NativeString body);
CommandAnswer clearPrefCacheCommand(NativeString body);
CommandAnswer setPersonGuidCommand(NativeString body);
CommandAnswer getLocalConfigXmlPathCommand(NativeString body);

}  // namespace prefs
