#pragma once
// The examples of docs/messages.md, read the way its "Reading the examples" part writes
// them, so that a test can send them and compare the answers the page gives.
//
// A section is a "## " heading. In it, every ```console block holds prefs-host commands:
//   $ prefs-host [--person GUID] send NAME ['BODY']   then one line: the answer
//   $ prefs-host shell <<'EOF'                          then NAME BODY lines, EOF, and one
//                                                      answer line per message
// Each command is one run (one process of prefs-host). A section's host log lines are the
// inline code spans of its prose that start with a level's name in brackets ("[INFO] ").
#include <string>
#include <vector>

namespace e2e {

struct ExampleMessage {
  std::string name;
  std::string body;
  std::string answer;
};

// One prefs-host process: initialize, SetPersonGuid when |personGuid| is set, the
// messages, finalize.
struct ExampleRun {
  int line = 0;  // of the "$ " line in the document
  std::string personGuid;
  std::vector<ExampleMessage> messages;
};

struct ExampleBlock {
  int line = 0;  // of the opening fence
  std::vector<ExampleRun> runs;
};

struct CatalogueSection {
  std::string title;
  std::vector<ExampleBlock> blocks;
  std::vector<std::string> hostLogLines;
};

struct MessageCatalogue {
  std::vector<CatalogueSection> sections;
  std::string error;  // empty when the document was read and every block understood
};

// Reads |markdown|; a block it cannot understand sets |error| (with its line number).
MessageCatalogue parseMessageCatalogue(const std::string& markdown);

// docs/messages.md of the source tree, read once.
const MessageCatalogue& messageCatalogue();

}  // namespace e2e
