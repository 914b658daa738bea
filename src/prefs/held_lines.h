#pragma once
// HeldLines: the lines a change of a preference document logs while it holds the
// document's lock, held back and sent once the lock is released. A host may answer a line
// with a request of its own on the same thread; sent later, that request never runs in the
// middle of a change (where it could change the document the change is about to write
// over). Both routes are held: the host lines of the preference code, and the utility
// lines of the XML parser (as its sink). Each line is formatted when it is logged and sent
// as the text it would have been, by its own route, in the order logged.
#include <cstdarg>
#include <vector>

#include "brumeutils/strings.h"
#include "brumeutils/utility_log_sink.h"

namespace prefs {

class HeldLines : public brume::LogSink {
 public:
  HeldLines() = default;
  HeldLines(const HeldLines&) = delete;
  HeldLines& operator=(const HeldLines&) = delete;

  // A line of the preference code (hostLog's route).
  void host(int level, const char16_t* format, ...);
  // A line of the XML parser (the utility sink's route).
  void log(int level, const char16_t* sourceFile, const char16_t* className, const char16_t* format,
           va_list args) override;

  // Sends the held lines and forgets them.
  // REQUIRES: the document's lock released.
  void send();

 private:
  struct Line {
    bool utility;
    int level;
    NativeString className;
    NativeString text;
  };
  std::vector<Line> lines_;
};

}  // namespace prefs
