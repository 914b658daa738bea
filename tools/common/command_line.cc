/*
 * Matches command-line words against option names by exact text; a misused option still returns
 * true, so callers must check the error as well as the result.
 */
#include "command_line.h"

namespace toolcli {

bool takeValue(const std::vector<std::string>& args, size_t* index, const std::string& name,
               std::string* value, std::string* error) {
  const std::string& arg = args[*index];
  if (arg == name) {
    if (*index + 1 >= args.size()) {
      *error = "option " + name + " needs a value";
      return true;
    }
    *value = args[++*index];
    return true;
  }
  // Comparing the "=" too keeps "--out" from matching "--output=x"; "--out=" gives an empty value.
  if (arg.compare(0, name.size() + 1, name + "=") == 0) {
    *value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

bool takeFlag(const std::string& arg, const std::string& name, std::string* error) {
  if (arg == name) return true;
  if (arg.compare(0, name.size() + 1, name + "=") == 0) {
    *error = name + " takes no value";
    return true;
  }
  return false;
}

// A lone "-" does not count as an option.
bool looksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace toolcli
