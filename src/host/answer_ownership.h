#pragma once
// How an answer is handed to the host: a fixed answer or the empty text as static text
// (release slot null), any other text as a malloc'ed copy with releaseAnswer in the slot.
#include "host/message_result.h"
#include "tavprefs/extension.h"

// Sets *releaseOut (REQUIRES: not null) and returns the answer for |result|. When the copy
// cannot be allocated the host receives the static empty text.
const tavprefs_char* handAnswerToHost(const MessageResult& result, HostReleaseFunction* releaseOut);

// The extension's release function: frees |text| with free() when not null; returns true.
unsigned char TAVPREFS_CALL releaseAnswer(void* text);

// The static texts the host may receive without a release function.
const tavprefs_char* staticEmptyAnswer();
const tavprefs_char* invalidArgumentsAnswer();
