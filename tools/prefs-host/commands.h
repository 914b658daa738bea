#pragma once
// prefs-host's commands: one row of the table in commands.cc each. A command runs on an
// initialised extension (run), or without loading it at all (runAlone), and returns the
// exit code (exit_codes.h); its arguments were counted against minArguments/maxArguments
// before it runs.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

class ExtensionSession;

struct CommandContext {
  ExtensionSession& session;
  std::istream& in;
  std::ostream& out;  // answers
  std::ostream& err;  // diagnostics
  int line = 0;       // inside "shell": the number of the line being run
};

// Prints a usage error of |command| on context.err: with the line number inside "shell",
// with a pointer to --help otherwise.
void reportUsageError(CommandContext& context, const std::string& command,
                      const std::string& error);

using CommandFunction = int (*)(CommandContext& context, const std::vector<std::string>& args);
using StandaloneFunction = int (*)(const std::vector<std::string>& args, std::ostream& out,
                                   std::ostream& err);

struct Command {
  const char* name;
  const char* arguments;  // for usage lines, e.g. "NAME [BODY]"
  const char* summary;
  size_t minArguments;
  size_t maxArguments;
  CommandFunction run;                    // null for a command that runs alone
  StandaloneFunction runAlone = nullptr;  // set instead of run
};

const std::vector<Command>& commandTable();
// The row named |name|, or null.
const Command* findCommand(const std::string& name);

// The exit code for an answer: 1 for "Failure", otherwise 0.
int exitCodeForAnswer(const std::string& answer);

// Sends "SetPersonGuid" with |guid|; kExitOk, or kExitFailure (with a line on context.err)
// when the extension answers "Failure".
int sendPersonGuid(CommandContext& context, const std::string& guid);

// ---- the commands (one file per group) ----
// message_commands.cc
int runSend(CommandContext& context, const std::vector<std::string>& args);
int runShell(CommandContext& context, const std::vector<std::string>& args);
// preference_commands.cc
int runGet(CommandContext& context, const std::vector<std::string>& args);
int runSet(CommandContext& context, const std::vector<std::string>& args);
int runClear(CommandContext& context, const std::vector<std::string>& args);
int runSave(CommandContext& context, const std::vector<std::string>& args);
int runClearCache(CommandContext& context, const std::vector<std::string>& args);
int runPerson(CommandContext& context, const std::vector<std::string>& args);
int runConfigPath(CommandContext& context, const std::vector<std::string>& args);
// log_command.cc: prints the extension's log file; never loads the extension.
int runLog(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// export_command.cc, import_command.cc
int runExport(CommandContext& context, const std::vector<std::string>& args);
int runImport(CommandContext& context, const std::vector<std::string>& args);
// list_command.cc: names what the documents and the vault keep; never loads the extension.
int runList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Runs |line| when its first word is one of the preference commands above (its words
// quoted with '...' or "..."), setting |status| to the command's exit code; false when it
// is not such a line.
bool runPreferenceLine(CommandContext& context, const std::string& line, int* status);
