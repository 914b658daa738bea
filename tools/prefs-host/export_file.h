#pragma once
// The file "prefs-host export" writes and "prefs-host import" reads: the plain values of
// one application, per scope, as JSON (UTF-8).
//
//   {
//     "format": "prefs-host export",
//     "version": 1,
//     "application": "Notes",
//     "scopes": [
//       {"scope": "global", "values": {"colour": "blue"}, "encryptedLeftOut": 1},
//       {"scope": "person", "person": "GUID", "values": {"name": "Ann"}, "encryptedLeftOut": 0}
//     ]
//   }
//
// "values" maps each key to its value, in the order of the document. "encryptedLeftOut"
// counts the encrypted values of the scope, which are never exported; import passes over
// it and takes a scope without it. Texts are JSON strings of UTF-16 text (display_names.h,
// jsonString): a lone surrogate is written as its "\uDXXX" escape and read back as that
// unit. Every other member is required, no other is taken, and a scope appears once.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brumeutils/strings.h"

struct ExportScope {
  bool global = true;
  NativeString person;                                        // when not global
  std::vector<std::pair<NativeString, NativeString>> values;  // (key, value), in order
  unsigned long encryptedLeftOut = 0;
};

struct ExportFile {
  NativeString appID;
  std::vector<ExportScope> scopes;
};

// The file's text, one member a line, ending with a line end.
std::string writeExportFile(const ExportFile& file);

// Reads |text|; false, with |error| ("line L, column C: what is wrong"), when it is not
// JSON or not a file of the shape above.
bool readExportFile(std::string_view text, ExportFile* file, std::string* error);
