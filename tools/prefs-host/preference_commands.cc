// The preference commands of prefs-host: each builds the request body of one of the
// extension's seven messages from its arguments, sends it and prints the answer exactly as
// the extension gave it. "--person GUID" sends "SetPersonGuid" first. The same commands
// work one a line inside "shell".
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "exit_codes.h"
#include "extension_session.h"
#include "startup_document.h"

namespace {

constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";

// What one command line asked for.
struct PreferenceRequest {
  std::vector<std::string> operands;
  std::string personGuid;  // --person
  std::string defaultValue;
  bool hasDefault = false;
  bool encrypted = false;
  bool global = false;
  bool noPersist = false;
};

// The options each command takes, besides --person.
struct OptionSet {
  bool defaultValue = false;
  bool encrypted = false;
  bool global = false;
  bool noPersist = false;
};

std::string element(const char* name, const std::string& value) {
  return std::string("<") + name + ">" + escapeXmlText(value) + "</" + name + ">";
}

std::string body(const std::string& elements) { return "<tavprefs>" + elements + "</tavprefs>"; }

// Splits |args| into operands and options; false (with |error|) for an option the command
// does not take, a missing option value, or the wrong number of operands. After "--"
// every word is an operand, so that a value may start with "--".
bool parseRequest(const std::vector<std::string>& args, const OptionSet& allowed,
                  size_t operandCount, PreferenceRequest* request, std::string* error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (optionsEnded) {
      request->operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--person" || (arg == "--default" && allowed.defaultValue)) {
      if (!hasValue) {
        *error = arg + " needs a value";
        return false;
      }
      if (arg == "--person") {
        request->personGuid = args[++i];
      } else {
        request->defaultValue = args[++i];
        request->hasDefault = true;
      }
    } else if (arg == "--encrypted" && allowed.encrypted) {
      request->encrypted = true;
    } else if (arg == "--global" && allowed.global) {
      request->global = true;
    } else if (arg == "--no-persist" && allowed.noPersist) {
      request->noPersist = true;
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      *error = "unknown option '" + arg + "'";
      return false;
    } else {
      request->operands.push_back(arg);
    }
  }
  if (request->operands.size() != operandCount) {
    *error = "expected " + std::to_string(operandCount) + " argument(s), got " +
             std::to_string(request->operands.size());
    return false;
  }
  return true;
}

// Sends "SetPersonGuid" when asked for, then |message|; prints the answer.
int sendRequest(CommandContext& context, const PreferenceRequest& request, const char* message,
                const std::string& requestBody) {
  if (!request.personGuid.empty()) {
    const int status = sendPersonGuid(context, request.personGuid);
    if (status != kExitOk) return status;
  }
  const std::string answer = context.session.send(message, requestBody);
  context.out << answer << "\n";
  context.out.flush();
  return exitCodeForAnswer(answer);
}

// Parses, builds the body with |build| and sends; usage errors exit with 2.
template <typename Build>
int runPreference(CommandContext& context, const std::vector<std::string>& args,
                  const char* command, const OptionSet& allowed, size_t operandCount,
                  const char* message, Build build) {
  PreferenceRequest request;
  std::string error;
  if (!parseRequest(args, allowed, operandCount, &request, &error)) {
    context.err << "prefs-host " << command << ": " << error << " (see prefs-host --help)\n";
    return kExitUsage;
  }
  return sendRequest(context, request, message, body(build(request)));
}

std::string flags(const PreferenceRequest& r) {
  return element("encrypted", r.encrypted ? kTrue : kFalse) +
         element("global", r.global ? kTrue : kFalse);
}

// Words of a shell line: blanks separate them; '...' and "..." quote (a backslash escapes
// the next character inside "..." and outside quotes). False for an unclosed quote.
bool splitWords(const std::string& line, std::vector<std::string>* words) {
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote == '\'') {
      if (c == '\'')
        quote = 0;
      else
        word += c;
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
      inWord = true;
    } else if (quote == '"') {
      if (c == '"')
        quote = 0;
      else
        word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words->push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quote != 0) return false;
  if (inWord) words->push_back(word);
  return true;
}

}  // namespace

int runGet(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(context, args, "get", OptionSet{true, true, true, false}, 2, "GetValue",
                       [](const PreferenceRequest& r) {
                         return element("appID", r.operands[0]) + element("key", r.operands[1]) +
                                (r.hasDefault ? element("default", r.defaultValue) : "") + flags(r);
                       });
}

int runSet(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(context, args, "set", OptionSet{false, true, true, true}, 3, "SetValue",
                       [](const PreferenceRequest& r) {
                         return element("appID", r.operands[0]) + element("key", r.operands[1]) +
                                element("value", r.operands[2]) + flags(r) +
                                element("persist", r.noPersist ? kFalse : kTrue);
                       });
}

int runClear(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(context, args, "clear", OptionSet{false, true, true, false}, 2, "ClearValue",
                       [](const PreferenceRequest& r) {
                         return element("appID", r.operands[0]) + element("key", r.operands[1]) +
                                flags(r);
                       });
}

int runSave(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(context, args, "save", OptionSet{}, 1, "Save",
                       [](const PreferenceRequest& r) { return element("appID", r.operands[0]); });
}

int runClearCache(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(context, args, "clear-cache", OptionSet{}, 1, "ClearPrefCache",
                       [](const PreferenceRequest& r) { return element("appID", r.operands[0]); });
}

int runPerson(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(context, args, "person", OptionSet{}, 1, "SetPersonGuid",
                       [](const PreferenceRequest& r) { return element("pguid", r.operands[0]); });
}

int runConfigPath(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(context, args, "config-path", OptionSet{}, 1, "GetLocalConfigXmlPath",
                       [](const PreferenceRequest& r) { return element("appID", r.operands[0]); });
}

namespace {

bool isPreferenceCommand(CommandFunction run) {
  const CommandFunction ours[] = {&runGet,        &runSet,    &runClear,     &runSave,
                                  &runClearCache, &runPerson, &runConfigPath};
  for (CommandFunction function : ours) {
    if (run == function) return true;
  }
  return false;
}

}  // namespace

bool runPreferenceLine(CommandContext& context, const std::string& line) {
  std::vector<std::string> words;
  if (!splitWords(line, &words) || words.empty()) {
    // Not a command line of ours (perhaps a raw message body with a quote in it).
    return false;
  }
  const Command* command = findCommand(words.front());
  if (command == nullptr || !isPreferenceCommand(command->run)) return false;
  words.erase(words.begin());
  command->run(context, words);
  return true;
}
