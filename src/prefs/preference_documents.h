#pragma once
// Preference documents: the plain values of one (application id, scope) in the XML file
// "<app id>.<scope>.prefs" of the folder "<local application data>/Varnell/Brume/"
// (document_names.h).
//
//   <prefs><property key="KEY">VALUE</property>...</prefs>
//
// Nothing is cached: every operation reads the file again and every change is written
// back at once, atomically (a temporary file renamed over the document, then the folder
// synced). A document, its temporary copy, its lock and a damaged copy are the owner's
// alone from their making; a document that was open to others is no longer after its
// next change. The folder is made (the owner's alone) by the first change that needs it:
// a new profile has none, and no installation can make it for users yet to come.
//
// The properties of a key are the `property` children of the root `prefs` element whose
// `key` attribute is the key (compared as a value; a property without one has the empty
// key), in document order. A read answers the last of them; a change sets every one of
// them, or appends one when there is none; a removal removes every one. So the value a
// change wrote is the one the next read answers, also in a document holding a key twice.
// A document whose root is another element holds no property (a change replaces it).
//
// REQUIRES: within a process the caller serialises the operations (the preference store's
// lock). Between processes a change holds the document's lock (document_lock.h) from its
// read to its rename; reads need none.
#include "brumeutils/strings.h"
#include "prefs/document_names.h"

namespace prefs {

// Sets |value| to the value of |key|. False when the document is missing or unreadable or
// has no property of the key; |value| is then left as it was.
bool readPreference(const NativeString& appID, const NativeString& scope, const NativeString& key,
                    NativeString& value);

// Sets |key| to |value|. A document that cannot be parsed is kept beside it
// (damaged_copies.h) and replaced by a new document holding only this value. False when
// nothing was written.
bool storePreference(const NativeString& appID, const NativeString& scope, const NativeString& key,
                     const NativeString& value);

// Removes every property of |key|. True without writing when there is none.
bool removePreference(const NativeString& appID, const NativeString& scope,
                      const NativeString& key);

}  // namespace prefs
