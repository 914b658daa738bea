#pragma once
// MessageResult: what a handler answers. When |fixedAnswer| is set it is the answer and
// |text| is ignored.
#include "brumeutils/strings.h"

struct MessageResult {
  NativeString text;
  const NativeChar* fixedAnswer = nullptr;  // static lifetime, never freed

  static MessageResult withText(NativeString answer) {
    MessageResult result;
    result.text = std::move(answer);
    return result;
  }
  // REQUIRES: |answer| has static lifetime.
  static MessageResult fixed(const NativeChar* answer) {
    MessageResult result;
    result.fixedAnswer = answer;
    return result;
  }
};
