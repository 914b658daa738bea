#pragma once
// prefs-host's command line: global options ("--name VALUE" or "--name=VALUE"), then a
// command and its arguments.
#include <optional>
#include <string>
#include <vector>

struct HostOptions {
  std::string libraryPath;  // empty: defaultLibraryPath() (library_location.h)
  std::string appletID = "prefs-host";
  std::string appletVersion = "1.0.0";
  std::string appletInstanceID = "prefs-host-1";
  std::string appletDIR;  // empty: the executable's folder
  bool highDPI = false;
  std::string personGuid;  // --person: "SetPersonGuid" is sent before the command
  // Host log lines of this level and above are printed on stderr. The extension reports a
  // message without a handler at level 20, so the default shows it.
  int logLevel = 20;
  bool help = false;
  bool version = false;
  std::string command;
  std::vector<std::string> arguments;
};

struct ParsedOptions {
  std::optional<HostOptions> options;
  std::string error;  // one line, set when |options| is empty
};

ParsedOptions parseHostOptions(int argc, char** argv);

// The text of --help.
std::string usageText();
