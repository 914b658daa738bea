#include "stored_names.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "brumeutils/string_utils.h"
#include "brumeutils/utf.h"
#include "platform/env.h"
#include "prefs/document_names.h"
#include "prefs/vault_preferences.h"
#include "tavvault/read_only_vault.h"
#include "vault/ksm_location.h"

namespace {

// The two record tables of a vault: the current one and the legacy one a read still finds.
constexpr const char* kRecordTables[] = {"ksm_data_v2", "ksm_data"};

using ScopeKey = std::pair<NativeString, NativeString>;  // (application id, scope)

bool wanted(const ScopeFilter& filter, const NativeString& appID, const NativeString& scope) {
  if (!filter.appID.empty() && appID != filter.appID) return false;
  if (filter.global) return isGlobalScope(scope);
  if (!filter.person.empty()) return scope == filter.person;
  return true;
}

// The scope and key of the vault key |name|; false when it names no preference value.
bool splitVaultKey(const ScopeFilter& filter, const NativeString& name, NativeString* scope,
                   NativeString* key) {
  NativeString asked = filter.global ? NativeString(prefs::kGlobalScope) : filter.person;
  size_t dot = NativeString::npos;
  if (!asked.empty()) {
    if (name.size() <= asked.size() || name.compare(0, asked.size(), asked) != 0 ||
        name[asked.size()] != u'.') {
      return false;
    }
    dot = asked.size();
  } else {
    dot = name.find(u'.');
    if (dot == NativeString::npos || dot == 0) return false;
  }
  *scope = name.substr(0, dot);
  *key = name.substr(dot + 1);
  return true;
}

// Adds the encrypted names of the vault this user's extension would open now.
void readVaultNames(const ScopeFilter& filter, std::map<ScopeKey, StoredScope>* scopes,
                    std::vector<std::string>* problems) {
  String path;
  if (!ksm_locationWithoutMigration(ksm_readUserIdentitySwitch(), &path)) {
    problems->push_back("the vault cannot be found: the application-data folder is unknown");
    return;
  }
  if (!platform::env().exists(path)) return;  // no vault: nothing encrypted is kept
  std::string reason;
  std::unique_ptr<tavvault::ReadOnlyVault> vault = tavvault::ReadOnlyVault::open(path, &reason);
  if (!vault) {
    problems->push_back("the vault cannot be read: " + reason);
    return;
  }
  // Each name once, in the order stored: a value the legacy table still holds may be in
  // both tables.
  std::map<ScopeKey, std::set<NativeString>> seen;
  const auto addName = [&](const tavvault::StoredRow& row) {
    if (row.domain != prefs::kVaultDomain) return;
    const NativeString appID = brume::generalizedUtf8ToUtf16(row.subDomain);
    NativeString scope;
    NativeString key;
    if (!splitVaultKey(filter, brume::generalizedUtf8ToUtf16(row.key), &scope, &key) ||
        !wanted(filter, appID, scope) || !seen[ScopeKey(appID, scope)].insert(key).second) {
      return;
    }
    StoredScope& stored = (*scopes)[ScopeKey(appID, scope)];
    stored.appID = appID;
    stored.scope = scope;
    stored.encryptedKeys.push_back(key);
  };
  for (const char* table : kRecordTables) {
    bool present = false;
    if (!vault->hasTable(table, &present, &reason) ||
        (present && !vault->forEachRow(table, addName, &reason))) {
      problems->push_back("the vault cannot be read: " + reason);
      return;
    }
  }
}

bool listedBefore(const StoredScope& a, const StoredScope& b) {
  if (a.appID != b.appID) return a.appID < b.appID;
  if (isGlobalScope(a.scope) != isGlobalScope(b.scope)) return isGlobalScope(a.scope);
  return a.scope < b.scope;
}

}  // namespace

bool isGlobalScope(const NativeString& scope) { return scope == prefs::kGlobalScope; }

StoredNames readStoredNames(const ScopeFilter& filter) {
  StoredNames names;
  std::map<ScopeKey, StoredScope> scopes;
  std::vector<prefs::StoredDocument> documents;
  if (!prefs::listStoredDocuments(filter.appID, &documents)) {
    names.problems.push_back("the preference documents' folder cannot be read");
  }
  for (prefs::StoredDocument& document : documents) {
    if (!wanted(filter, document.appID, document.scope)) continue;
    StoredScope& stored = scopes[ScopeKey(document.appID, document.scope)];
    stored.appID = document.appID;
    stored.scope = document.scope;
    stored.hasDocument = true;
    stored.documentState = document.state;
    stored.plainKeys = std::move(document.keys);
  }
  readVaultNames(filter, &scopes, &names.problems);
  for (auto& entry : scopes) names.scopes.push_back(std::move(entry.second));
  std::sort(names.scopes.begin(), names.scopes.end(), listedBefore);
  return names;
}
