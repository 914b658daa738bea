// The preference commands of prefs-host: each builds the request body of one of the
// extension's seven messages from its arguments, sends it and prints the answer exactly as
// the extension gave it. "--person GUID" sends "SetPersonGuid" first. The same commands
// work one a line inside "shell".
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "common/command_line.h"
#include "exit_codes.h"
#include "extension_session.h"
#include "xml_text.h"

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

std::string body(const std::string& elements) { return "<tavprefs>" + elements + "</tavprefs>"; }

// Splits |args| into operands and options ("--name VALUE" or "--name=VALUE"); false (with |error|)
// for an option the command does not take, a missing option value, or the wrong number of operands.
// After "--" every word is an operand, so that a value may start with "--".
bool parseRequest(const std::vector<std::string>& args, const OptionSet& allowed,
                  size_t operandCount, PreferenceRequest* request, std::string* error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size() && error->empty(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded) {
      request->operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (toolcli::takeValue(args, &i, "--person", &request->personGuid, error)) {
    } else if (allowed.defaultValue &&
               toolcli::takeValue(args, &i, "--default", &request->defaultValue, error)) {
      request->hasDefault = true;
    } else if (allowed.encrypted && toolcli::takeFlag(arg, "--encrypted", error)) {
      request->encrypted = true;
    } else if (allowed.global && toolcli::takeFlag(arg, "--global", error)) {
      request->global = true;
    } else if (allowed.noPersist && toolcli::takeFlag(arg, "--no-persist", error)) {
      request->noPersist = true;
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      *error = "unknown option '" + arg + "'";
    } else {
      request->operands.push_back(arg);
    }
  }
  if (!error->empty()) return false;
  if (request->operands.size() != operandCount) {
    *error = "expected " + std::to_string(operandCount) + " argument(s), got " +
             std::to_string(request->operands.size());
    return false;
  }
  return true;
}

// The exit code of a command for the extension's |answer|: 1 for "Failure".
int answerStatus(const PreferenceRequest& /*request*/, const std::string& answer) {
  return exitCodeForAnswer(answer);
}

// Why the extension will answer |command|'s request "Failure" (or queue it), in the order
// the extension checks; "" when nothing the request holds makes it fail. |hasPerson|: a
// person GUID is set.
std::string failureNote(const std::string& command, const PreferenceRequest& r, bool hasPerson) {
  const bool valueCommand = command == "get" || command == "set" || command == "clear";
  if (command == "person")
    return r.operands[0].empty() ? "an empty GUID: the answer will be Failure" : "";
  if (r.operands[0].empty()) {
    return command == "config-path" ? "an empty APP: the answer will be <output/>"
                                    : "an empty APP: the answer will be Failure";
  }
  if (!valueCommand) return "";
  if (r.operands[1].empty()) return "an empty KEY: the answer will be Failure";
  if (command == "set" && r.operands[2].empty()) {
    return "an empty VALUE is never stored: the answer will be Failure (clear removes a value)";
  }
  if (r.global || hasPerson) return "";
  if (command == "set") {
    return "neither --global nor --person, and no person GUID yet: the value is queued until "
           "`person` is set, and the answer is Failure (the queue ends with this process)";
  }
  if (command == "clear") {
    return "neither --global nor --person, and no person GUID yet: the answer will be Failure "
           "(a removal is not queued)";
  }
  return "neither --global nor --person, and no person GUID yet: no person's value is read, "
         "only the default is answered";
}

// Prints |note| about |command| on context.err, as usage errors are printed.
void reportNote(CommandContext& context, const std::string& command, const std::string& note) {
  if (context.line > 0) {
    context.err << "prefs-host shell: line " << context.line << ": " << command << ": " << note
                << "\n";
  } else {
    context.err << "prefs-host " << command << ": " << note << "\n";
  }
}

// Sends "SetPersonGuid" when asked for, then |message|, after saying on stderr why it will
// fail when it will; prints the answer.
template <typename Status>
int sendRequest(CommandContext& context, const PreferenceRequest& request, const char* command,
                const char* message, const std::string& requestBody, Status status) {
  if (!request.personGuid.empty()) {
    const int personStatus = sendPersonGuid(context, request.personGuid);
    if (personStatus != kExitOk) return personStatus;
  }
  const std::string note = failureNote(command, request, context.session.hasPerson());
  if (!note.empty()) reportNote(context, command, note);
  const std::string answer = context.session.send(message, requestBody);
  context.out << answer << "\n";
  // A program driving the shell reads each answer before it writes the next request.
  if (context.line > 0) context.out.flush();
  return status(request, answer);
}

// Parses, builds the body with |build|, sends and returns status(request, answer); usage
// errors exit with 2.
template <typename Build, typename Status = decltype(&answerStatus)>
int runPreference(CommandContext& context, const std::vector<std::string>& args,
                  const char* command, const OptionSet& allowed, size_t operandCount,
                  const char* message, Build build, Status status = &answerStatus) {
  PreferenceRequest request;
  std::string error;
  if (!parseRequest(args, allowed, operandCount, &request, &error)) {
    reportUsageError(context, command, error);
    return kExitUsage;
  }
  return sendRequest(context, request, command, message, body(build(request)), status);
}

std::string flags(const PreferenceRequest& r) {
  return xmlElement("encrypted", r.encrypted ? kTrue : kFalse) +
         xmlElement("global", r.global ? kTrue : kFalse);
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

// "GetValue" answers "Failure" only for an empty application or key; any other answer is
// the value, which may itself be the text "Failure". A value is never empty (it is removed
// instead), so an empty answer without a default means nothing is stored.
int getStatus(const PreferenceRequest& request, const std::string& answer) {
  if (answer.empty() && !request.hasDefault) return kExitNotFound;
  const bool refused = request.operands[0].empty() || request.operands[1].empty();
  return refused ? exitCodeForAnswer(answer) : kExitOk;
}

int runGet(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(
      context, args, "get", OptionSet{true, true, true, false}, 2, "GetValue",
      [](const PreferenceRequest& r) {
        return xmlElement("appID", r.operands[0]) + xmlElement("key", r.operands[1]) +
               (r.hasDefault ? xmlElement("default", r.defaultValue) : "") + flags(r);
      },
      &getStatus);
}

int runSet(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(context, args, "set", OptionSet{false, true, true, true}, 3, "SetValue",
                       [](const PreferenceRequest& r) {
                         return xmlElement("appID", r.operands[0]) +
                                xmlElement("key", r.operands[1]) +
                                xmlElement("value", r.operands[2]) + flags(r) +
                                xmlElement("persist", r.noPersist ? kFalse : kTrue);
                       });
}

int runClear(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(context, args, "clear", OptionSet{false, true, true, false}, 2, "ClearValue",
                       [](const PreferenceRequest& r) {
                         return xmlElement("appID", r.operands[0]) +
                                xmlElement("key", r.operands[1]) + flags(r);
                       });
}

int runSave(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(
      context, args, "save", OptionSet{}, 1, "Save",
      [](const PreferenceRequest& r) { return xmlElement("appID", r.operands[0]); });
}

int runClearCache(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(
      context, args, "clear-cache", OptionSet{}, 1, "ClearPrefCache",
      [](const PreferenceRequest& r) { return xmlElement("appID", r.operands[0]); });
}

int runPerson(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(
      context, args, "person", OptionSet{}, 1, "SetPersonGuid",
      [](const PreferenceRequest& r) { return xmlElement("pguid", r.operands[0]); });
}

int runConfigPath(CommandContext& context, const std::vector<std::string>& args) {
  return runPreference(
      context, args, "config-path", OptionSet{}, 1, "GetLocalConfigXmlPath",
      [](const PreferenceRequest& r) { return xmlElement("appID", r.operands[0]); });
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

bool runPreferenceLine(CommandContext& context, const std::string& line, int* status) {
  const std::string first = line.substr(0, line.find_first_of(" \t"));
  const Command* command = findCommand(first);
  if (command == nullptr || !isPreferenceCommand(command->run)) return false;
  std::vector<std::string> words;
  if (!splitWords(line, &words)) {
    reportUsageError(context, first, "a quote is not closed");
    *status = kExitUsage;
    return true;
  }
  words.erase(words.begin());
  *status = command->run(context, words);
  return true;
}
