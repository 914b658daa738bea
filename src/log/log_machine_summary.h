#pragma once
// What the header written after each rotation tells about the machine.
#include <optional>
#include <string>

namespace brume {

struct MachineSummary {
  // "a.b.c.d" of the desktop product, when it can be read.
  std::optional<std::string> productVersion;
  std::string osName;          // platform::Env::osName, else "UNKNOWN"
  std::string osVersion;       // OSUtils::getOSVersion as "major.minor.servicePack"
  std::string osLocale;        // OSUtils::getPreferredLocale
  std::string bitness;         // OSUtils::_GetOSDetails: "32" or "64"
  std::string osBuildVersion;  // OSUtils::getOSBuildNumber
};

// Gathers the summary. Never fails: a part that cannot be read is "UNKNOWN".
MachineSummary summarizeMachine();

// The desktop product's program, whose file version the header names: Pexa/Quillane.exe in
// the product folder <program files>/Varnell/Varnell Quillane. "" when the program-files
// folder is unknown.
std::string productProgramPath();

}  // namespace brume
