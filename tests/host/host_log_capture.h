#pragma once
// A host logging callback that records every call, for tests of the host frame.
#include <mutex>
#include <vector>

#include "brumeutils/strings.h"
#include "tavprefs/extension.h"

struct HostLogLine {
  int level;
  NativeString component;
  NativeString className;
  NativeString context1;
  NativeString context2;
  NativeString format;
  NativeString text;  // the format applied to its arguments
};

// Lines recorded by captureHostLog since the last clearHostLog().
std::vector<HostLogLine> hostLogLines();
void clearHostLog();
void TAVPREFS_CALL captureHostLog(int32_t level, const tavprefs_char* component,
                                  const tavprefs_char* className, const tavprefs_char* context1,
                                  const tavprefs_char* context2, const tavprefs_char* format, ...);
