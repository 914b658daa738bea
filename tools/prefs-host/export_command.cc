// "prefs-host export APP [--person GUID|--global]": the plain values of one application,
// as a file import can write back (export_file.h), on stdout. The keys come from the
// documents (stored_names.h); each value is read through the extension with "GetValue",
// as a host reads it. Encrypted values are never exported: each scope counts those it
// leaves out, and a line on stderr says so.
#include <ostream>
#include <string>
#include <vector>

#include "brumeutils/utf.h"
#include "commands.h"
#include "display_names.h"
#include "exit_codes.h"
#include "export_file.h"
#include "extension_session.h"
#include "native_requests.h"
#include "scope_options.h"
#include "stored_names.h"

namespace {

std::string scopeName(const StoredScope& scope) {
  return isGlobalScope(scope.scope) ? "global" : "person " + printableName(scope.scope);
}

// Whether the extension can read |key| at all: it refuses an empty key and one that is
// not well-formed UTF-16 or holds U+0000.
bool readableKey(const NativeString& key) {
  return !key.empty() && key.find(u'\0') == NativeString::npos && brume::isWellFormedUtf16(key);
}

}  // namespace

int runExport(CommandContext& context, const std::vector<std::string>& args) {
  ScopeRequest request;
  std::string error;
  if (!parseScopeRequest(args, /*jsonAllowed=*/false, /*appRequired=*/true, &request, &error)) {
    reportUsageError(context, "export", error);
    return kExitUsage;
  }
  const StoredNames names = readStoredNames(request.filter);
  int status = kExitOk;
  for (const std::string& problem : names.problems) {
    context.err << "prefs-host export: warning: " << problem << "\n";
    status = kExitFailure;
  }
  ExportFile file;
  file.appID = request.filter.appID;
  size_t encrypted = 0;
  for (const StoredScope& stored : names.scopes) {
    const bool global = isGlobalScope(stored.scope);
    if (!global && !setPerson(context.session, stored.scope)) {
      context.err << "prefs-host export: " << scopeName(stored)
                  << " left out: SetPersonGuid was answered Failure\n";
      status = kExitFailure;
      continue;
    }
    if (stored.hasDocument && stored.documentState != prefs::DocumentState::kRead) {
      context.err << "prefs-host export: " << scopeName(stored) << ": its document is "
                  << (stored.documentState == prefs::DocumentState::kDamaged ? "damaged"
                                                                             : "unreadable")
                  << ", no plain value of it is exported\n";
      status = kExitFailure;
    }
    ExportScope scope;
    scope.global = global;
    if (!global) scope.person = stored.scope;
    for (const NativeString& key : stored.plainKeys) {
      if (!readableKey(key)) {
        context.err << "prefs-host export: " << scopeName(stored) << " key " << printableName(key)
                    << " left out: the extension reads no key that is empty, holds U+0000 or "
                       "a lone surrogate\n";
        status = kExitFailure;
        continue;
      }
      NativeString value = getPlainValue(context.session, file.appID, key, global);
      if (value.empty()) continue;  // an empty property: nothing is stored
      scope.values.emplace_back(key, std::move(value));
    }
    scope.encryptedLeftOut = stored.encryptedKeys.size();
    encrypted += stored.encryptedKeys.size();
    file.scopes.push_back(std::move(scope));
  }
  context.out << writeExportFile(file);
  if (encrypted > 0) {
    context.err << "prefs-host export: " << encrypted << " encrypted value"
                << (encrypted == 1 ? "" : "s")
                << " left out: encrypted values are never exported (prefs-host list names "
                   "them)\n";
  }
  if (names.scopes.empty() && names.problems.empty()) {
    context.err << "prefs-host export: nothing is kept for " << printableName(file.appID) << "\n";
  }
  return status;
}
