// The raw message commands: "send" and "shell" hand a message name and body to the
// extension unchanged.
#include <istream>
#include <ostream>
#include <string>

#include "commands.h"
#include "exit_codes.h"
#include "extension_session.h"
#include "startup_document.h"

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

int runSend(CommandContext& context, const std::vector<std::string>& args) {
  const std::string answer = context.session.send(args[0], args.size() > 1 ? args[1] : "");
  context.out << answer << "\n";
  context.out.flush();
  return exitCodeForAnswer(answer);
}

int runShell(CommandContext& context, const std::vector<std::string>& /*args*/) {
  std::string line;
  while (std::getline(context.in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(kSpaces);
    if (first == std::string::npos || line[first] == '#') continue;
    if (runPreferenceLine(context, line.substr(first))) continue;
    std::string name;
    std::string body;
    splitLine(line.substr(first), name, body);
    context.out << context.session.send(name, body) << "\n";
    context.out.flush();
  }
  return kExitOk;
}
