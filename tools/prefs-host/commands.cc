/*
 * Holds the fixed list of commands and the small helpers that look one up, grade an answer and
 * report a wrong call. A lookup hands out a pointer into the one static table, so the row stays
 * valid while the program runs and need not be copied.
 */
#include "commands.h"

#include <ostream>

#include "exit_codes.h"

namespace {

constexpr char kFailureAnswer[] = "Failure";

}  // namespace

const std::vector<Command>& commandTable() {
  // Built on the first call. A row sets either run or, with nullptr in that place, runAlone, so
  // test which one is set before calling. The two numbers bound the count of arguments, option
  // words included: "export Notes --person GUID" has three, within 1 to 6.
  static const std::vector<Command> table = {
      {"send", "NAME [BODY]", "send one message; print the answer", 1, 2, &runSend},
      {"shell", "", "read stdin, one a line: 'MESSAGE BODY', 'send NAME BODY' or a command below",
       0, 0, &runShell},
      {"get", "APP KEY [--default TEXT] [--encrypted] [--global]", "GetValue", 2, 16, &runGet},
      {"set", "APP KEY VALUE [--encrypted] [--global] [--no-persist]", "SetValue", 3, 16, &runSet},
      {"clear", "APP KEY [--encrypted] [--global]", "ClearValue", 2, 16, &runClear},
      {"save", "APP", "Save", 1, 16, &runSave},
      {"clear-cache", "APP", "ClearPrefCache", 1, 16, &runClearCache},
      {"person", "GUID", "SetPersonGuid (--person GUID does it first for any command)", 1, 16,
       &runPerson},
      {"config-path", "APP", "GetLocalConfigXmlPath", 1, 16, &runConfigPath},
      {"list", "[APP] [--person GUID|--global] [--json]",
       "the applications, scopes and keys stored, never a value (see below)", 0, 6, nullptr,
       &runList},
      {"export", "APP [--person GUID|--global]",
       "the plain values of APP as JSON on stdout (see below)", 1, 6, &runExport},
      {"import", "FILE", "write an export's values back with SetValue, one answer a key", 1, 1,
       &runImport},
      {"log", "[--follow [--interval MS]] [--level N] [--file PATH] [--all]",
       "print the extension's log file as UTF-8 text (see below)", 0, 10, nullptr, &runLog},
  };
  return table;
}

const Command* findCommand(const std::string& name) {
  for (const Command& command : commandTable()) {
    // Compares the whole name, case included, so "clear" does not pick "clear-cache".
    if (name == command.name) return &command;
  }
  return nullptr;
}

int exitCodeForAnswer(const std::string& answer) {
  // An exact match: an empty answer, or a longer text that begins with Failure, gives kExitOk.
  return answer == kFailureAnswer ? kExitFailure : kExitOk;
}

void reportUsageError(CommandContext& context, const std::string& command,
                      const std::string& error) {
  if (context.line > 0) {
    context.err << "prefs-host shell: line " << context.line << ": " << command << ": " << error
                << "\n";
  } else {
    context.err << "prefs-host " << command << ": " << error << " (see prefs-host --help)\n";
  }
}
