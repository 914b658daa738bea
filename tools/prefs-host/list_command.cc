// "prefs-host list": what this machine keeps for its user, by name, never a value: the
// applications, scopes and keys of the plain documents and the names of the encrypted
// values in the vault. Neither the extension nor anything of the user's is changed: the
// documents and the vault are only read (stored_names.h).
#include <ostream>
#include <string>
#include <vector>

#include "brumeutils/string_utils.h"
#include "commands.h"
#include "common/command_line.h"
#include "display_names.h"
#include "exit_codes.h"
#include "scope_options.h"
#include "stored_names.h"

namespace {

const char* documentWord(const StoredScope& scope) {
  if (!scope.hasDocument) return "none";
  switch (scope.documentState) {
    case prefs::DocumentState::kRead:
      return "read";
    case prefs::DocumentState::kDamaged:
      return "damaged";
    case prefs::DocumentState::kUnreadable:
      return "unreadable";
  }
  return "read";
}

std::string jsonArray(const std::vector<NativeString>& names) {
  std::string array = "[";
  for (size_t i = 0; i < names.size(); ++i) array += (i == 0 ? "" : ",") + jsonString(names[i]);
  return array + "]";
}

void printJson(const StoredNames& names, std::ostream& out) {
  out << "{\"scopes\":[";
  for (size_t i = 0; i < names.scopes.size(); ++i) {
    const StoredScope& scope = names.scopes[i];
    out << (i == 0 ? "" : ",") << "{\"application\":" << jsonString(scope.appID);
    if (isGlobalScope(scope.scope)) {
      out << ",\"scope\":\"global\"";
    } else {
      out << ",\"scope\":\"person\",\"person\":" << jsonString(scope.scope);
    }
    out << ",\"document\":\"" << documentWord(scope) << "\",\"keys\":" << jsonArray(scope.plainKeys)
        << ",\"encrypted\":" << jsonArray(scope.encryptedKeys) << "}";
  }
  out << "]}\n";
}

// One heading line per scope, "APP<tab>global" or "APP<tab>person<tab>GUID" (with the
// document's state after another tab when it could not be read), then one line per key,
// indented, an encrypted one with "<tab>encrypted" after it.
void printText(const StoredNames& names, std::ostream& out) {
  for (const StoredScope& scope : names.scopes) {
    out << printableName(scope.appID)
        << (isGlobalScope(scope.scope) ? "\tglobal" : "\tperson\t" + printableName(scope.scope));
    if (scope.hasDocument && scope.documentState == prefs::DocumentState::kDamaged) {
      out << "\tdamaged document: its keys cannot be read";
    } else if (scope.hasDocument && scope.documentState == prefs::DocumentState::kUnreadable) {
      out << "\tunreadable document";
    }
    out << "\n";
    for (const NativeString& key : scope.plainKeys) out << "  " << printableName(key) << "\n";
    for (const NativeString& key : scope.encryptedKeys) {
      out << "  " << printableName(key) << "\tencrypted\n";
    }
  }
}

}  // namespace

int runList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ScopeRequest request;
  std::string error;
  if (!parseScopeRequest(args, /*jsonAllowed=*/true, /*appRequired=*/false, &request, &error)) {
    err << "prefs-host list: " << error << " (see prefs-host --help)\n";
    return kExitUsage;
  }
  const StoredNames names = readStoredNames(request.filter);
  if (request.json) {
    printJson(names, out);
  } else {
    printText(names, out);
  }
  for (const std::string& problem : names.problems) {
    err << "prefs-host list: warning: " << problem << "; what is listed may be incomplete\n";
  }
  if (names.scopes.empty() && names.problems.empty()) {
    err << "prefs-host list: nothing is kept"
        << (request.filter.appID.empty() ? std::string()
                                         : " for " + printableName(request.filter.appID))
        << (request.filter.global ? " in the global scope" : "")
        << (request.filter.person.empty()
                ? ""
                : " for the person " + printableName(request.filter.person))
        << "\n";
  }
  return names.problems.empty() ? kExitOk : kExitFailure;
}
