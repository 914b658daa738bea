#include "scope_options.h"

#include "brumeutils/string_utils.h"
#include "common/command_line.h"

bool parseScopeRequest(const std::vector<std::string>& args, bool jsonAllowed, bool appRequired,
                       ScopeRequest* request, std::string* error) {
  std::vector<std::string> operands;
  bool personGiven = false;
  for (size_t i = 0; i < args.size() && error->empty(); ++i) {
    const std::string& arg = args[i];
    std::string person;
    if (toolcli::takeValue(args, &i, "--person", &person, error)) {
      personGiven = true;
      request->filter.person = brume::toNative(person);
      if (error->empty() && person.empty()) *error = "--person needs a GUID";
    } else if (toolcli::takeFlag(arg, "--global", error)) {
      request->filter.global = true;
    } else if (jsonAllowed && toolcli::takeFlag(arg, "--json", error)) {
      request->json = true;
    } else if (toolcli::looksLikeOption(arg)) {
      *error = "unknown option '" + arg + "'";
    } else {
      operands.push_back(arg);
    }
  }
  if (!error->empty()) return false;
  if (personGiven && request->filter.global) {
    *error = "--person and --global exclude each other";
  } else if (operands.size() > 1) {
    *error = "one APP at most, got " + std::to_string(operands.size());
  } else if (operands.empty() && appRequired) {
    *error = "no APP given";
  } else if (!operands.empty() && operands[0].empty()) {
    *error = "an empty APP names no application";
  }
  if (!error->empty()) return false;
  if (!operands.empty()) request->filter.appID = brume::toNative(operands[0]);
  return true;
}
