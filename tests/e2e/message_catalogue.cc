#include "message_catalogue.h"

#include <fstream>
#include <sstream>

namespace e2e {
namespace {

constexpr char kConsoleFence[] = "```console";
constexpr char kFence[] = "```";
constexpr char kPrompt[] = "$ ";
constexpr char kHeading[] = "## ";
constexpr char kHereDocument[] = "<<EOF";
constexpr char kHereDocumentEnd[] = "EOF";
const char* const kLevelNames[] = {"[TRACE] ", "[DEBUG] ", "[INFO] ", "[WARN] ", "[ERROR] "};

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Shell words: blanks separate them, '...' quotes (as the page's commands use it).
bool splitWords(const std::string& line, std::vector<std::string>* words) {
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '\'')
        quoted = false;
      else
        word += c;
    } else if (c == '\'') {
      quoted = true;
      inWord = true;
    } else if (c == ' ') {
      if (inWord) words->push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) return false;
  if (inWord) words->push_back(word);
  return true;
}

// The inline code spans of |line| that are host log lines.
void collectHostLogLines(const std::string& line, std::vector<std::string>* lines) {
  for (size_t open = line.find('`'); open != std::string::npos;) {
    const size_t close = line.find('`', open + 1);
    if (close == std::string::npos) return;
    const std::string span = line.substr(open + 1, close - open - 1);
    for (const char* level : kLevelNames) {
      if (startsWith(span, level)) lines->push_back(span);
    }
    open = line.find('`', close + 1);
  }
}

class BlockReader {
 public:
  BlockReader(const std::vector<std::string>& lines, int firstLine)
      : lines_(lines), firstLine_(firstLine) {}

  // Reads every run of the block; false with |error| for a line it does not understand.
  bool read(ExampleBlock* block, std::string* error) {
    while (next_ < lines_.size()) {
      if (!readRun(block, error)) return false;
    }
    return true;
  }

 private:
  static std::string where(int line) { return "docs/messages.md:" + std::to_string(line) + ": "; }
  std::string where() const { return where(lineNumber()); }
  int lineNumber() const { return firstLine_ + static_cast<int>(next_); }

  bool readRun(ExampleBlock* block, std::string* error) {
    const std::string& line = lines_[next_];
    std::vector<std::string> words;
    if (!startsWith(line, kPrompt) || !splitWords(line.substr(2), &words) || words.empty() ||
        words[0] != "prefs-host") {
      *error = where() + "not a prefs-host command: " + line;
      return false;
    }
    ExampleRun run;
    run.line = lineNumber();
    size_t word = 1;
    if (word + 1 < words.size() && words[word] == "--person") {
      run.personGuid = words[word + 1];
      word += 2;
    }
    ++next_;
    const std::vector<std::string> rest(words.begin() + word, words.end());
    if ((rest.size() == 2 || rest.size() == 3) && rest[0] == "send") {
      if (next_ >= lines_.size()) {
        *error = where(run.line) + "the answer of '" + rest[1] + "' is missing";
        return false;
      }
      run.messages.push_back(
          ExampleMessage{rest[1], rest.size() == 3 ? rest[2] : std::string(), lines_[next_++]});
    } else if (rest.size() == 2 && rest[0] == "shell" && rest[1] == kHereDocument) {
      if (!readShell(&run, error)) return false;
    } else {
      *error =
          where(run.line) + "only 'send NAME [BODY]' and \"shell <<'EOF'\" are understood: " + line;
      return false;
    }
    block->runs.push_back(std::move(run));
    return true;
  }

  // NAME BODY lines up to EOF, then their answers, one a line.
  bool readShell(ExampleRun* run, std::string* error) {
    for (;; ++next_) {
      if (next_ >= lines_.size()) {
        *error = where() + "the shell input has no EOF line";
        return false;
      }
      const std::string& line = lines_[next_];
      if (line == kHereDocumentEnd) break;
      const size_t blank = line.find(' ');
      run->messages.push_back(ExampleMessage{
          line.substr(0, blank), blank == std::string::npos ? "" : line.substr(blank + 1), ""});
    }
    ++next_;
    for (ExampleMessage& message : run->messages) {
      if (next_ >= lines_.size()) {
        *error = where() + "the answer of '" + message.name + "' is missing";
        return false;
      }
      message.answer = lines_[next_++];
    }
    return true;
  }

  const std::vector<std::string>& lines_;
  const int firstLine_;
  size_t next_ = 0;
};

}  // namespace

MessageCatalogue parseMessageCatalogue(const std::string& markdown) {
  MessageCatalogue catalogue;
  std::istringstream in(markdown);
  std::string line;
  int lineNumber = 0;
  CatalogueSection* section = nullptr;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (startsWith(line, kHeading)) {
      catalogue.sections.push_back(CatalogueSection{line.substr(3), {}, {}});
      section = &catalogue.sections.back();
    } else if (line == kConsoleFence) {
      ExampleBlock block;
      block.line = lineNumber;
      std::vector<std::string> lines;
      bool closed = false;
      while (std::getline(in, line)) {
        ++lineNumber;
        if (line == kFence) {
          closed = true;
          break;
        }
        lines.push_back(line);
      }
      if (!closed || section == nullptr) {
        catalogue.error = "docs/messages.md:" + std::to_string(block.line) +
                          ": a console block outside a section or never closed";
        return catalogue;
      }
      if (!BlockReader(lines, block.line + 1).read(&block, &catalogue.error)) return catalogue;
      section->blocks.push_back(std::move(block));
    } else if (startsWith(line, kFence)) {
      // Other fenced blocks (XML, text) are shown, not run; skip to their end.
      while (std::getline(in, line)) {
        ++lineNumber;
        if (line == kFence) break;
      }
    } else if (section != nullptr) {
      collectHostLogLines(line, &section->hostLogLines);
    }
  }
  return catalogue;
}

const MessageCatalogue& messageCatalogue() {
  static const MessageCatalogue catalogue = [] {
    std::ifstream file(TAVPREFS_SOURCE_DIR "/docs/messages.md", std::ios::binary);
    if (!file) {
      MessageCatalogue unread;
      unread.error = "cannot read " TAVPREFS_SOURCE_DIR "/docs/messages.md";
      return unread;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parseMessageCatalogue(text.str());
  }();
  return catalogue;
}

}  // namespace e2e
