// "prefs-host import FILE": writes the values of a file that export made (export_file.h)
// back through the extension, one "SetValue" per key (plain, persisted), a person's after
// "SetPersonGuid" with that person. The whole file is read and checked first: a file that
// is not such a file is refused with what is wrong in it, and nothing is sent. Each key's
// answer is printed, "global<tab>KEY<tab>ANSWER" or "person<tab>GUID<tab>KEY<tab>ANSWER";
// the exit status is 1 when any key was not answered "Success".
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "brumeutils/string_utils.h"
#include "commands.h"
#include "display_names.h"
#include "exit_codes.h"
#include "export_file.h"
#include "extension_session.h"
#include "native_requests.h"
#include "platform/env.h"

namespace {

constexpr char16_t kSuccess[] = u"Success";
constexpr char kStandardInput[] = "-";

// Why |path| could not be read, in words.
std::string readFailure(const platform::Status& status) {
  switch (status.kind()) {
    case platform::ErrorKind::kNotFound:
      return "no such file";
    case platform::ErrorKind::kAccessDenied:
      return "permission denied";
    case platform::ErrorKind::kIsADirectory:
      return "a folder, not a file";
    case platform::ErrorKind::kInvalidArgument:
      return "not a regular file";
    default:
      break;
  }
  if (status.code() == platform::errorCodeFileTooLarge()) return "larger than 64 MiB";
  return "cannot be read";
}

bool readInput(CommandContext& context, const std::string& path, std::string* text,
               std::string* error) {
  if (path == kStandardInput) {
    text->assign(std::istreambuf_iterator<char>(context.in), std::istreambuf_iterator<char>());
    if (context.in.bad()) *error = "standard input cannot be read";
    return !context.in.bad();
  }
  const platform::Status status = platform::env().readFile(path, text);
  if (!status) *error = readFailure(status);
  return static_cast<bool>(status);
}

std::string scopeColumns(const ExportScope& scope) {
  return scope.global ? "global" : "person\t" + printableName(scope.person);
}

}  // namespace

int runImport(CommandContext& context, const std::vector<std::string>& args) {
  if (args.size() != 1 || (args[0] != kStandardInput && args[0].compare(0, 1, "-") == 0)) {
    reportUsageError(context, "import", "usage: import FILE (- for standard input)");
    return kExitUsage;
  }
  const std::string& path = args[0];
  const std::string shown = path == kStandardInput ? "standard input" : path;
  std::string text;
  std::string error;
  ExportFile file;
  if (!readInput(context, path, &text, &error)) {
    context.err << "prefs-host import: " << shown << ": " << error << "; nothing was written\n";
    return kExitBadFile;
  }
  if (!readExportFile(text, &file, &error)) {
    context.err << "prefs-host import: " << shown << ": " << error << "; nothing was written\n";
    return kExitBadFile;
  }
  int status = kExitOk;
  for (const ExportScope& scope : file.scopes) {
    const bool personSet = scope.global || setPerson(context.session, scope.person);
    for (const auto& entry : scope.values) {
      const NativeString answer =
          personSet
              ? setPlainValue(context.session, file.appID, entry.first, entry.second, scope.global)
              : NativeString(u"not sent: SetPersonGuid was answered Failure");
      context.out << scopeColumns(scope) << "\t" << printableName(entry.first) << "\t"
                  << brume::toUtf8(answer) << "\n";
      if (answer != kSuccess) status = kExitFailure;
    }
  }
  return status;
}
