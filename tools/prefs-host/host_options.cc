#include "host_options.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "common/command_line.h"

namespace {

bool parseLevel(const std::string& text, int& level) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < 0 || value > 1000) return false;
  level = static_cast<int>(value);
  return true;
}

}  // namespace

ParsedOptions parseHostOptions(int argc, char** argv) {
  HostOptions options;
  std::string error;
  const std::vector<std::string> args(argv + 1, argv + argc);
  size_t index = 0;
  for (; index < args.size() && error.empty(); ++index) {
    const std::string& arg = args[index];
    std::string level;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (toolcli::takeFlag(arg, "--version", &error)) {
      options.version = true;
    } else if (toolcli::takeFlag(arg, "--high-dpi", &error)) {
      options.highDPI = true;
    } else if (toolcli::takeValue(args, &index, "--lib", &options.libraryPath, &error) ||
               toolcli::takeValue(args, &index, "--applet-id", &options.appletID, &error) ||
               toolcli::takeValue(args, &index, "--applet-version", &options.appletVersion,
                                  &error) ||
               toolcli::takeValue(args, &index, "--instance-id", &options.appletInstanceID,
                                  &error) ||
               toolcli::takeValue(args, &index, "--applet-dir", &options.appletDIR, &error) ||
               toolcli::takeValue(args, &index, "--person", &options.personGuid, &error)) {
    } else if (toolcli::takeValue(args, &index, "--log-level", &level, &error)) {
      if (error.empty() && !parseLevel(level, options.logLevel)) {
        error = "--log-level needs a number from 0 to 1000, not '" + level + "'";
      }
    } else if (toolcli::looksLikeOption(arg)) {
      error = "unknown option '" + arg + "'";
    } else {
      break;  // the command; everything after it belongs to the command
    }
  }
  if (error.empty() && !options.help && !options.version) {
    if (index >= args.size()) {
      error = "no command given";
    } else {
      options.command = args[index];
      options.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(index) + 1, args.end());
      const Command* command = findCommand(options.command);
      if (command == nullptr) {
        error = "unknown command '" + options.command + "'";
      } else if (options.arguments.size() < command->minArguments ||
                 options.arguments.size() > command->maxArguments) {
        error = "usage: prefs-host [OPTIONS] " + std::string(command->name);
        if (*command->arguments != '\0') error += std::string(" ") + command->arguments;
      }
    }
  }
  ParsedOptions parsed;
  if (error.empty()) {
    parsed.options = std::move(options);
  } else {
    parsed.error = std::move(error);
  }
  return parsed;
}

std::string usageText() {
  std::string text =
      "usage: prefs-host [OPTIONS] COMMAND [ARGUMENTS]\n"
      "\n"
      "Loads the preferences extension as a host application does, initialises it, runs\n"
      "one command and finalises it. Host log lines go to stderr, answers to stdout.\n"
      "\n"
      "Options:\n"
      "  --lib PATH              the extension; without it " TAVPREFS_LIBRARY_SONAME
      " is\n"
      "                          looked for in " TAVPREFS_INSTALLED_LIBRARY_DIR
      " from this program's folder,\n"
      "                          then in " TAVPREFS_BUILT_LIBRARY_DIR
      " (the build tree), then by the dynamic\n"
      "                          linker (LD_LIBRARY_PATH, the system's library folders)\n"
      "  --applet-id ID          start-up document values (defaults: prefs-host, 1.0.0,\n"
      "  --applet-version V      prefs-host-1, this program's folder, 0)\n"
      "  --instance-id ID\n"
      "  --applet-dir DIR\n"
      "  --high-dpi              isHighDPI 1\n"
      "  --person GUID           send SetPersonGuid with GUID before the command\n"
      "  --log-level N           print host log lines of level N and above (default 20;\n"
      "                          10 TRACE, 20 DEBUG, 30 INFO, 40 WARN, 50 ERROR, 60 FATAL)\n"
      "  --version               the version of this program and of the library\n"
      "  -h, --help              this text\n"
      "\n"
      "Commands:\n";
  for (const Command& command : commandTable()) {
    // The summary goes in the column after the usage, or below a usage too long for it.
    constexpr size_t kSummaryColumn = 27;
    std::string head = "  " + std::string(command.name) + " " + command.arguments;
    head += head.size() < kSummaryColumn ? std::string(kSummaryColumn - head.size(), ' ')
                                         : "\n" + std::string(kSummaryColumn, ' ');
    text += head + command.summary + "\n";
  }
  text +=
      "\n"
      "Every option with a value may be written --name VALUE or --name=VALUE. In the\n"
      "preference commands, \"--\" ends the options: a value after it may start with \"--\".\n"
      "\n"
      "log reads the file the extension writes, $TMPDIR/Quillane/Pexa/Korrin.log (/tmp/ when\n"
      "TMPDIR is unset), or --file PATH, without loading the extension:\n"
      "  --level N    only messages of level N and above (10, 20, 30, 40, 50, 60 or TRACE,\n"
      "               DEBUG, INFO, WARN, ERROR, FATAL); the header after a rotation is left out\n"
      "  --all        the rotated copies beside the file first, oldest first\n"
      "  --follow     keep printing what is written, across rotations, until interrupted;\n"
      "               --interval MS sets how often it looks (default 250)\n"
      "\n"
      "list names what this machine keeps for its user, never a value, without loading the\n"
      "extension: per application and scope a line \"APP<tab>global\" or\n"
      "\"APP<tab>person<tab>GUID\", then its keys, indented, the encrypted ones (the vault's)\n"
      "followed by \"<tab>encrypted\". --json prints one JSON object instead.\n"
      "\n"
      "export writes the plain values of APP as JSON on stdout, of every scope or of the one\n"
      "--global or --person GUID names; encrypted values are never exported (stderr says how\n"
      "many were left out). import FILE (- for stdin) writes such a file back with SetValue,\n"
      "printing each key's answer; a file that is not an export is refused whole.\n"
      "\n"
      "In shell, each line is a message name and its body (GetValue <tavprefs>...),\n"
      "\"send NAME BODY\" for any name, or a preference command with its arguments; other\n"
      "words are refused with the line's number. Lines starting with # are skipped.\n"
      "\n"
      "Exit codes: 0 done, 1 the extension answered \"Failure\" (log: the file is missing,\n"
      "unreadable, not a log file or damaged; any command: stdout cannot be written),\n"
      "2 usage error, 3 the extension could not be loaded or initialised, 4 get: no value\n"
      "is stored and no --default was given (a stored value that reads \"Failure\" exits\n"
      "0), 5 import: FILE cannot be read or is not an export (nothing is written). list\n"
      "and export exit 1 when something stored could not be read, import when a key was\n"
      "not answered \"Success\". shell exits with the code of the last line that failed, 0\n"
      "when none did.\n";
  return text;
}
