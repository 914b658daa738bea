// prefs-host: the host stand-in. Loads the extension (dlopen, LoadLibraryW) exactly as a host
// application does and offers its commands to a person.
#include <iostream>
#include <memory>
#include <string>

#include "commands.h"
#include "common/standard_output.h"
#include "common/tool_version.h"
#include "exit_codes.h"
#include "extension_session.h"
#include "host_options.h"

namespace {

constexpr char kProgram[] = "prefs-host";

int run(int argc, char** argv) {
  ParsedOptions parsed = parseHostOptions(argc, argv);
  if (!parsed.options) {
    std::cerr << "prefs-host: " << parsed.error << " (see prefs-host --help)\n";
    return kExitUsage;
  }
  const HostOptions& options = *parsed.options;
  if (options.help) {
    std::cout << usageText();
    return kExitOk;
  }
  if (options.version) {
    std::cout << toolcli::versionText(kProgram);
    return kExitOk;
  }
  const Command* command = findCommand(options.command);
  if (command->runAlone != nullptr && !options.personGuid.empty()) {
    // --person before the command sends SetPersonGuid, and these commands load no extension.
    const std::string name = command->name;
    std::cerr << "prefs-host: " << name << " loads no extension, so --person before it is not "
              << "taken" << (name == "list" ? " (write list --person GUID)" : "")
              << " (see prefs-host --help)\n";
    return kExitUsage;
  }
  if (command->runAlone != nullptr)
    return command->runAlone(options.arguments, std::cout, std::cerr);

  std::string error;
  std::unique_ptr<ExtensionSession> session = ExtensionSession::open(options, error);
  if (!session) {
    std::cerr << "prefs-host: " << error << "\n";
    return kExitUnavailable;
  }
  CommandContext context{*session, std::cin, std::cout, std::cerr};
  if (!options.personGuid.empty()) {
    const int status = sendPersonGuid(context, options.personGuid);
    if (status != kExitOk) return status;
  }
  return command->run(context, options.arguments);
}

}  // namespace

int main(int argc, char** argv) {
  toolcli::OutputReasonKeeper keeper(std::cout);
  const int status = run(argc, argv);
  return toolcli::finishOutput(status, std::cout, std::cerr, kProgram);
}
