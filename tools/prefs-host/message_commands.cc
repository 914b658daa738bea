// The raw message commands: "send" and "shell" hand a message name and body to the
// extension unchanged.
#include <istream>
#include <ostream>
#include <string>

#include "commands.h"
#include "exit_codes.h"
#include "extension_session.h"
#include "xml_text.h"

namespace {

constexpr char kSpaces[] = " \t";
constexpr char kSetPersonGuid[] = "SetPersonGuid";

// Splits "NAME BODY": the name ends at the first blank, the body is the rest after the
// blanks that follow the name (it may be empty).
void splitLine(const std::string& line, std::string& name, std::string& body) {
  size_t end = line.find_first_of(kSpaces);
  name = line.substr(0, end);
  if (end == std::string::npos) {
    body.clear();
    return;
  }
  size_t start = line.find_first_not_of(kSpaces, end);
  body = start == std::string::npos ? std::string() : line.substr(start);
}

}  // namespace

int sendPersonGuid(CommandContext& context, const std::string& guid) {
  const std::string answer = context.session.send(
      kSetPersonGuid, "<tavprefs><pguid>" + escapeXmlText(guid) + "</pguid></tavprefs>");
  if (exitCodeForAnswer(answer) == kExitOk) return kExitOk;
  context.err << "prefs-host: " << kSetPersonGuid << " was answered " << answer << "\n";
  return kExitFailure;
}

namespace {

// The extension's messages, which a shell line may name directly ("GetValue BODY").
constexpr const char* kMessageNames[] = {"SetPersonGuid",        "GetValue", "SetValue",
                                         "ClearValue",           "Save",     "ClearPrefCache",
                                         "GetLocalConfigXmlPath"};

bool isMessageName(const std::string& name) {
  for (const char* message : kMessageNames) {
    if (name == message) return true;
  }
  return false;
}

int sendAndPrint(CommandContext& context, const std::string& name, const std::string& body) {
  const std::string answer = context.session.send(name, body);
  context.out << answer << "\n";
  // A program driving the shell reads each answer before it writes the next request.
  if (context.line > 0) context.out.flush();
  return exitCodeForAnswer(answer);
}

// One line of "shell": a message name and its body, "send NAME BODY" (any name), or a
// preference command; anything else is a usage error.
int runShellLine(CommandContext& context, const std::string& line) {
  std::string name;
  std::string body;
  splitLine(line, name, body);
  if (isMessageName(name)) return sendAndPrint(context, name, body);
  if (name == "send") {
    std::string message;
    std::string messageBody;
    splitLine(body, message, messageBody);
    if (message.empty()) {
      reportUsageError(context, "send", "usage: send NAME [BODY]");
      return kExitUsage;
    }
    return sendAndPrint(context, message, messageBody);
  }
  int status = kExitOk;
  if (runPreferenceLine(context, line, &status)) return status;
  reportUsageError(context, name,
                   "unknown command (a message name, send NAME BODY, or get, set, clear, save, "
                   "clear-cache, person, config-path)");
  return kExitUsage;
}

}  // namespace

int runSend(CommandContext& context, const std::vector<std::string>& args) {
  return sendAndPrint(context, args[0], args.size() > 1 ? args[1] : "");
}

// Runs every line, whatever failed before it; the exit code is that of the last line that
// failed, 0 when none did.
int runShell(CommandContext& context, const std::vector<std::string>& /*args*/) {
  int status = kExitOk;
  std::string line;
  for (int number = 1; std::getline(context.in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(kSpaces);
    if (first == std::string::npos || line[first] == '#') continue;
    context.line = number;
    const int lineStatus = runShellLine(context, line.substr(first));
    if (lineStatus != kExitOk) status = lineStatus;
  }
  context.line = 0;
  return status;
}
