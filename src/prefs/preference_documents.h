#pragma once
// Preference documents: the plain values of one (application id, scope) in the XML file
// "<app id>.<scope>.prefs" of the folder "<local application data>/Varnell/Brume/".
//
//   <prefs><property key="KEY">VALUE</property>...</prefs>
//
// Nothing is cached: every operation reads the file again and every change is written
// back at once, atomically (a temporary file renamed over the document). The folder is
// never created here; the host's installation makes it.
//
// REQUIRES: the caller serialises the operations (the preference store's lock).
#include <map>

#include "brumeutils/strings.h"

namespace prefs {

using PreferenceMap = std::map<NativeString, NativeString>;

// The documents' folder, with its final separator. False (and a log line) when the local
// application-data folder is unknown.
bool getPrefsFilePath(NativeString& folder);

// True when |name| can be used as one part of a document's file name: not "." or "..",
// and free of "/", "\", ":" and NUL. Anything else could name a file outside the folder.
// An empty part is allowed: before the person is known a read uses the empty scope, whose
// document "<app id>..prefs" the commands never write.
bool isFileNameComponent(const NativeString& name);

// Reads every property of the document into |values| (later duplicates win); keys already
// in |values| and absent from the document keep their values. False when the document is
// missing or unreadable; |values| is then left as it was.
bool loadPreferences(const NativeString& appID, const NativeString& scope, PreferenceMap& values);

// Sets |key| to |value|: the first property of that key is updated, or a new one appended.
// A document that cannot be parsed is kept beside it as "<file>.damaged" and replaced by a
// new document holding only this value. False when nothing was written.
bool storePreference(const NativeString& appID, const NativeString& scope, const NativeString& key,
                     const NativeString& value);

// Removes the first property of |key|. True without writing when there is none.
bool removePreference(const NativeString& appID, const NativeString& scope,
                      const NativeString& key);

}  // namespace prefs
