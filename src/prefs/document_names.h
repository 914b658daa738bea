#pragma once
// Where the preference documents live and what may name one: the folder
// "<local application data>/Varnell/Brume/" and the file "<app id>.<scope>.prefs" in it.
#include "brumeutils/strings.h"

namespace prefs {

// The scope of global values: "<app id>.default.prefs", and "default." before the key of
// an encrypted global value.
constexpr char16_t kGlobalScope[] = u"default";
// What every document's file name ends with.
constexpr char16_t kDocumentExtension[] = u".prefs";

// The documents' folder, with its final separator. False (and a log line) when the local
// application-data folder is unknown.
bool getPrefsFilePath(NativeString& folder);

// True when |name| can be used as one part of a document's file name: not "." or "..",
// free of NUL and of the characters no Windows file name holds ("/", "\", ":", "<", ">",
// '"', "|", "?", "*"), and no Windows device name ("CON", "PRN", "AUX", "NUL", "COM1" to
// "COM9", "LPT1" to "LPT9", in any case, alone or before a "."). Anything else could name
// a file outside the folder, or a device, on one of the systems a document moves between.
// An empty part is allowed: before the person is known a read uses the empty scope, whose
// document "<app id>..prefs" the commands never write.
bool isFileNameComponent(const NativeString& name);

// True when |scope| can name documents at all: a file-name component short enough that
// "<app id>.<scope>.prefs", and the files a change makes beside it, fit in the longest
// file name (255 bytes) for an application id of one character: at most 221 bytes. A
// person GUID that fails this would make every later write of that person fail.
bool canNameDocuments(const NativeString& scope);

// The path of the document of (|appID|, |scope|), or false (with a log line) when the
// folder is unknown or a name is refused.
bool documentPath(const NativeString& appID, const NativeString& scope, NativeString* path);

// Makes the folder of the document at |documentPath| when it is missing, with every
// missing folder above it, each the owner's alone (Linux: 0700). False (with a log line)
// when it cannot be had.
bool makeDocumentsFolder(const NativeString& documentPath);

}  // namespace prefs
