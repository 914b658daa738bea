// tavvault: looks into a vault file for support staff and people moving their profile.
// It tells which key of this machine and user opens each saved secret, and never shows a
// value, a seed or a key. The file is only ever read.
#include <iostream>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/standard_output.h"
#include "common/tool_version.h"
#include "display_text.h"
#include "exit_codes.h"
#include "inspect_command.h"
#include "vault/ksm_location.h"

namespace {

constexpr char kUsage[] =
    "usage: tavvault inspect [--file PATH] [--json]\n"
    "       tavvault --help | --version\n"
    "\n"
    "inspect  reads the vault file without changing it and prints its schema version\n"
    "         rows, which vault tables it has, whether the user key rows UIDA and UIDB\n"
    "         exist, and one line per record of ksm_data_v2 and ksm_data: domain,\n"
    "         sub-domain, key, the stored length and the key of this machine and user\n"
    "         that opens it (a1 = key1, a2 = key2, u0, u1, ... = key3List, default,\n"
    "         empty = nothing stored, none = no key opens it). Values, seeds and keys are\n"
    "         never printed. Per-user identity follows the registry switch\n"
    "         HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\Identity\\UserSpecificIdentity\n"
    "         \"Enabled\", as in the extension.\n"
    "--file   the vault file to read; without it, the file the extension would open now\n"
    "         (the local one, or the roaming one with per-user identity on), which is\n"
    "         never moved or restored by this command\n"
    "--json   prints one JSON object instead of aligned lines\n"
    "Options take their value as --file PATH or --file=PATH.\n"
    "\n"
    "exit status: 0 inspected, 1 missing, unreadable or not a vault file (or standard\n"
    "output cannot be written), 2 usage error\n";

constexpr char kProgram[] = "tavvault";

int usageError(const std::string& message) {
  std::cerr << "tavvault: " << tavvault::printable(message) << " (see tavvault --help)\n";
  return tavvault::kExitUsage;
}

struct InspectArguments {
  std::string path;
  bool havePath = false;
  bool json = false;
};

bool parseInspect(const std::vector<std::string>& args, InspectArguments* parsed,
                  std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string path;
    if (toolcli::takeValue(args, &i, "--file", &path, error)) {
      if (!error->empty()) return false;
      if (parsed->havePath) {
        *error = "--file given twice";
        return false;
      }
      parsed->path = path;
      parsed->havePath = true;
    } else if (toolcli::takeFlag(arg, "--json", error)) {
      if (!error->empty()) return false;
      parsed->json = true;
    } else if (toolcli::looksLikeOption(arg)) {
      *error = "unknown option " + arg;
      return false;
    } else {
      *error = "unexpected argument " + arg;
      return false;
    }
  }
  if (parsed->havePath && parsed->path.empty()) {
    *error = "--file needs a path";
    return false;
  }
  return true;
}

int run(std::vector<std::string> args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return tavvault::kExitOk;
    }
    if (arg == "--version") {
      std::cout << toolcli::versionText(kProgram);
      return tavvault::kExitOk;
    }
  }
  if (args.empty()) return usageError("no command given");
  const std::string command = args.front();
  args.erase(args.begin());
  if (command != "inspect") return usageError("unknown command " + command);

  InspectArguments parsed;
  std::string error;
  if (!parseInspect(args, &parsed, &error)) return usageError(error);
  if (!parsed.havePath &&
      !ksm_locationWithoutMigration(ksm_readUserIdentitySwitch(), &parsed.path)) {
    std::cerr << "tavvault: the user's application-data folder is unknown\n";
    return tavvault::kExitFailed;
  }
  return tavvault::inspect(parsed.path, parsed.json, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  toolcli::OutputReasonKeeper keeper(std::cout);
  const int status = run(std::vector<std::string>(argv + 1, argv + argc));
  return toolcli::finishOutput(status, std::cout, std::cerr, kProgram);
}
