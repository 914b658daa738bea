#pragma once
// What the documents' folder holds, by name: the application ids, scopes and keys of the
// preference documents, never a value. For tools that answer "what does this machine keep
// for this application" (prefs-host list); the extension's own requests never list.
//
// A document's file name is "<app id>.<scope>.prefs". Both parts may hold dots, so a name
// is split where it is unambiguous: after the application id asked for, or else at the
// last dot (a scope as listed holds none; a person GUID in use never does).
//
// Nothing is written, locked or made; a document that changes meanwhile is read as it is
// then, whole (a change replaces it in one rename).
#include <vector>

#include "brumeutils/strings.h"

namespace prefs {

// How a listed document was found.
enum class DocumentState {
  kRead,        // its keys are listed
  kDamaged,     // it does not parse, or its root is not `prefs`: it holds no key
  kUnreadable,  // it cannot be read at all
};

struct StoredDocument {
  NativeString appID;
  NativeString scope;  // kGlobalScope, or a person GUID
  DocumentState state = DocumentState::kRead;
  // Each key once, in the order of its first property. A key is what its `key` attribute
  // holds (empty when there is none), read as UTF-8 in which a lone surrogate written as
  // its three bytes is kept as that surrogate.
  std::vector<NativeString> keys;
};

// The documents of |appID| (of every application when it is empty), sorted by application
// id, then the global scope first and the persons' after it in order. False when the
// folder cannot be known or listed; a missing folder holds no document.
bool listStoredDocuments(const NativeString& appID, std::vector<StoredDocument>* documents);

// The keys of the document at |path|, as listStoredDocuments gives them.
DocumentState readDocumentKeys(const NativeString& path, std::vector<NativeString>* keys);

}  // namespace prefs
