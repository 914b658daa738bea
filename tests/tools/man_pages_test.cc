// The manual pages (man/), written by hand, against the programs' own --help: every
// option the help names, and every command of prefs-host, has its place in the page.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/sandbox.h"
#include "tool_run.h"

namespace {

// The page's text with roff's escaped hyphens ("\-") as plain ones.
std::string manPage(const std::string& program) {
  std::string text = tooltest::readAll(std::string(TAVPREFS_SOURCE_DIR) + "/man/" + program + ".1");
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') continue;
    plain += text[i];
  }
  return plain;
}

std::set<std::string> optionsIn(const std::string& text) {
  static const std::regex option("--[a-z][a-z-]*");
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
    found.insert(it->str());
  }
  return found;
}

// The first word of each line of the help's "Commands:" section.
std::set<std::string> commandsIn(const std::string& help) {
  std::set<std::string> commands;
  std::istringstream lines(help.substr(help.find("\nCommands:\n") + 11));
  std::string line;
  while (std::getline(lines, line) && !line.empty()) {
    if (line.size() > 2 && line[2] != ' ') commands.insert(line.substr(2, line.find(' ', 2) - 2));
  }
  return commands;
}

class ManPagesTest : public testsupport::SandboxTest {};

TEST_F(ManPagesTest, EveryOptionOfTheHelpIsInThePage) {
  for (const char* program : {"prefs-host", "tavconfig-sign", "tavvault"}) {
    const tooltest::ToolRun help = tooltest::runTool(sandbox(), program, {"--help"});
    ASSERT_EQ(help.exitCode, 0) << program;
    const std::string page = manPage(program);
    ASSERT_FALSE(page.empty()) << program;
    for (const std::string& option : optionsIn(help.out)) {
      EXPECT_NE(page.find(option), std::string::npos) << program << ".1 lacks " << option;
    }
  }
}

TEST_F(ManPagesTest, EveryCommandOfPrefsHostIsInThePage) {
  const tooltest::ToolRun help = tooltest::runTool(sandbox(), "prefs-host", {"--help"});
  const std::set<std::string> commands = commandsIn(help.out);
  EXPECT_GE(commands.size(), 10u) << help.out;
  const std::string page = manPage("prefs-host");
  for (const std::string& command : commands) {
    const bool described = page.find("\n.BI " + command + " ") != std::string::npos ||
                           page.find("\n.B " + command + "\n") != std::string::npos;
    EXPECT_TRUE(described) << "prefs-host.1 lacks the command " << command;
  }
}

}  // namespace
