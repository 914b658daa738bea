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

CommandAnswer getValueCommand(const NativeString& body);
CommandAnswer setValueCommand(const NativeString& body);
CommandAnswer clearValueCommand(const NativeString& body);
CommandAnswer saveCommand(const NativeString& body);
CommandAnswer clearPrefCacheCommand(const NativeString& body);
CommandAnswer setPersonGuidCommand(const NativeString& body);
CommandAnswer getLocalConfigXmlPathCommand(const NativeString& body);

}  // namespace prefs
