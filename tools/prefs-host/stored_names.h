#pragma once
// What this machine keeps for its user, by name: the plain keys of the preference
// documents (prefs/stored_documents.h) and the names of the encrypted values in the vault,
// per application and scope. No value is ever read into it: the vault's records are read
// through a read-only connection (tavvault/read_only_vault.h) that neither changes, moves
// nor makes the file, and their stored texts are passed over.
#include <string>
#include <vector>

#include "brumeutils/strings.h"
#include "prefs/stored_documents.h"

// Which scopes are wanted: all of them, the global one, or one person's.
struct ScopeFilter {
  NativeString appID;  // empty: every application
  bool global = false;
  NativeString person;  // non-empty: this person's scope only
};

// One (application, scope) that holds something.
struct StoredScope {
  NativeString appID;
  NativeString scope;  // prefs::kGlobalScope, or a person GUID
  bool hasDocument = false;
  prefs::DocumentState documentState = prefs::DocumentState::kRead;
  std::vector<NativeString> plainKeys;      // the document's keys
  std::vector<NativeString> encryptedKeys;  // the vault's names, each once, as stored
};

struct StoredNames {
  std::vector<StoredScope> scopes;  // by application, the global scope first
  // Set when the documents' folder or the vault could not be read; what could be read is
  // in |scopes| all the same.
  std::vector<std::string> problems;
};

// Reads the names |filter| asks for. An encrypted value's vault key is its scope, a dot and
// its key: without a person asked for, it is split at its first dot, as a document's name
// is split at its last one (a scope as listed holds no dot).
StoredNames readStoredNames(const ScopeFilter& filter);

// Whether |scope| is the global scope.
bool isGlobalScope(const NativeString& scope);
