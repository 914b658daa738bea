#pragma once
// A strict reader of JSON text (RFC 8259) for the files prefs-host reads back: UTF-8, no
// comments, no trailing commas, nothing after the value but white space. A string is read
// into UTF-16 exactly as written: a "\uDXXX" escape that is half of no pair stays that one
// unit, so that a text written by jsonString (display_names.h) reads back unchanged. A
// member name given twice in one object is refused, since which one counts would be a
// guess.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brumeutils/strings.h"

struct JsonValue {
  enum class Type { kNull, kBoolean, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  std::string number;  // the number as written
  NativeString string;
  std::vector<JsonValue> items;
  std::vector<std::pair<NativeString, JsonValue>> members;  // in the order written
  int line = 1;  // where the value starts, counted from 1 (columns in characters)
  int column = 1;
};

// A word for |type| in messages: "a string", "an object", ...
const char* jsonTypeName(JsonValue::Type type);

struct JsonError {
  int line = 1;
  int column = 1;
  std::string what;
};

// Reads |text| (a UTF-8 byte order mark before it is passed over). False, with |error|
// at the first fault, when it is not one JSON value or nests deeper than 64 levels.
bool parseJson(std::string_view text, JsonValue* value, JsonError* error);
