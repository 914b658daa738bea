// "prefs-host log": the extension's log file as UTF-8 text, one line per line, for people
// (the file itself is UTF-16, which grep and less cannot read). It reads the file the
// extension writes for this user, found the way the extension finds it, and never loads
// the extension: a reader must not add lines of its own.
//
// The temporary folder is shared with other users, so the log is read only as the
// extension would write it: each folder below the temporary folder a real folder of this
// user, the files regular files of this user, no link followed. Anything else is refused
// with a warning naming it, unless --file names the file to read. Control characters of
// the lines are printed escaped, whoever wrote them, so that no line can move the
// reader's terminal.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "brumeutils/log_levels.h"
#include "commands.h"
#include "common/standard_output.h"
#include "exit_codes.h"
#include "log/control_escapes.h"
#include "log/log_file_source.h"
#include "log/log_follower.h"
#include "log/log_level_filter.h"
#include "log/log_level_names.h"
#include "log/log_location.h"
#include "log/log_text_reader.h"
#include "platform/env.h"
#include "platform/path.h"

namespace {

// How often --follow looks at the file by default (the extension checks for rotation
// every 900 ms), and the range --interval takes.
constexpr int kFollowPollMillis = 250;
constexpr int kShortestPollMillis = 10;
constexpr int kLongestPollMillis = 60000;
constexpr const char* kValueOptions[] = {"--level", "--file", "--interval"};
constexpr char kLevelChoices[] = "10, 20, 30, 40, 50, 60 or TRACE, DEBUG, INFO, WARN, ERROR, FATAL";

struct LogRequest {
  bool follow = false;
  bool all = false;
  int lowestLevel = 0;  // every line
  std::string file;     // empty: the extension's log file
  int pollMillis = kFollowPollMillis;
};

// "30" or "INFO" (any case): one of the six levels a message can have.
std::optional<int> parseLevel(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::optional<int> named = brume::logLevelNumber(text);
  if (named) return *named == brume::kLogNone ? std::nullopt : named;
  for (int level : {brume::kLogTrace, brume::kLogDebug, brume::kLogInfo, brume::kLogWarn,
                    brume::kLogError, brume::kLogFatal}) {
    if (text == std::to_string(level)) return level;
  }
  return std::nullopt;
}

std::optional<int> parseMillis(const std::string& text) {
  if (text.empty() || text.size() > 5 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int value = std::stoi(text);
  if (value < kShortestPollMillis || value > kLongestPollMillis) return std::nullopt;
  return value;
}

// Sets the option |name| (one of kValueOptions) of |request| to |value|; false, with
// |error|, for a value it cannot take.
bool setOption(const std::string& name, const std::string& value, LogRequest& request,
               std::string& error) {
  if (name == "--level") {
    const std::optional<int> level = parseLevel(value);
    if (!level) error = "--level needs " + std::string(kLevelChoices) + ", not '" + value + "'";
    if (level) request.lowestLevel = *level;
    return level.has_value();
  }
  if (name == "--interval") {
    const std::optional<int> millis = parseMillis(value);
    if (!millis) {
      error = "--interval needs milliseconds from " + std::to_string(kShortestPollMillis) + " to " +
              std::to_string(kLongestPollMillis) + ", not '" + value + "'";
    }
    if (millis) request.pollMillis = *millis;
    return millis.has_value();
  }
  if (value.empty()) error = "--file needs a path";
  request.file = value;
  return !value.empty();
}

// Flags, and options with a value as "--name value" or "--name=value".
bool parseRequest(const std::vector<std::string>& args, LogRequest& request, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--follow") {
      request.follow = true;
      continue;
    }
    if (arg == "--all") {
      request.all = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (std::find(std::begin(kValueOptions), std::end(kValueOptions), name) ==
        std::end(kValueOptions)) {
      error = "unknown argument '" + arg + "'";
      return false;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = name + " needs a value";
      return false;
    }
    if (!setOption(name, value, request, error)) return false;
  }
  return true;
}

int reportUnreadable(std::ostream& err, const brume::LogReadResult& result) {
  if (result.status == brume::LogReadStatus::kMissing) {
    err << "prefs-host log: no log file at " << result.path
        << " (nothing has been logged there yet)\n";
  } else if (result.status == brume::LogReadStatus::kRefused) {
    err << "prefs-host log: warning: " << result.message()
        << "; it is not read (name the file with --file to read it anyway)\n";
  } else {
    err << "prefs-host log: " << result.message() << "\n";
  }
  return kExitLogUnreadable;
}

// Where the files are read from: the folder of the file --file names, as it is, or this
// user's log folder, checked. *name is the log's name in it. A log folder that does not
// exist yet is reported as the log's own absence.
brume::LogReadResult openSource(const LogRequest& request,
                                std::unique_ptr<brume::LogFileSource>* source, std::string* name) {
  if (!request.file.empty()) {
    *source = brume::logFilesAt(platform::parentFolder(request.file));
    *name = platform::fileName(request.file);
    return {brume::LogReadStatus::kRead, request.file, ""};
  }
  *name = brume::kLogFileName;
  const brume::LogReadResult opened =
      brume::openOwnLogFiles(platform::env().tempFolder(), brume::kLogSubFolder, source);
  if (opened.status != brume::LogReadStatus::kMissing) return opened;
  return {brume::LogReadStatus::kMissing, brume::defaultLogFilePath(), ""};
}

// With --follow, the log folder may come later: waits for it, saying so once.
brume::LogReadResult waitForSource(const LogRequest& request,
                                   std::unique_ptr<brume::LogFileSource>* source, std::string* name,
                                   bool* saidWaiting, std::ostream& err) {
  brume::LogReadResult opened = openSource(request, source, name);
  *saidWaiting = opened.status == brume::LogReadStatus::kMissing;
  if (*saidWaiting) {
    err << "prefs-host log: waiting for " << opened.path << "\n";
    err.flush();
  }
  while (opened.status == brume::LogReadStatus::kMissing) {
    platform::env().sleepMillis(request.pollMillis);
    opened = openSource(request, source, name);
  }
  return opened;
}

// The lines printed so far reached standard output; otherwise says why they did not.
bool printed(std::ostream& out, std::ostream& err) {
  return toolcli::flushOutput(out, err, "prefs-host");
}

// Prints what is appended to |path| until the process is stopped, or until its output can
// no longer be written (a full disk, a reader gone): then kExitOutputFailed, with the
// reason. |saidWaiting|: the wait for the file has been announced already.
int follow(std::unique_ptr<brume::LogFileSource> source, const std::string& name, int pollMillis,
           bool saidWaiting, const brume::LogLineSink& sink, std::ostream& out, std::ostream& err) {
  const std::string path = source->pathOf(name);
  brume::LogFollower follower(std::move(source), name);
  for (;;) {
    const brume::LogReadResult result = follower.poll(sink);
    if (!printed(out, err)) return kExitOutputFailed;
    if (!result.ok()) return reportUnreadable(err, result);
    if (!follower.present() && !saidWaiting) {
      err << "prefs-host log: waiting for " << path << "\n";
      err.flush();
    }
    saidWaiting = !follower.present();
    platform::env().sleepMillis(pollMillis);
  }
}

}  // namespace

int runLog(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  LogRequest request;
  std::string error;
  if (!parseRequest(args, request, error)) {
    err << "prefs-host log: " << error << " (see prefs-host --help)\n";
    return kExitUsage;
  }
  std::unique_ptr<brume::LogFileSource> source;
  std::string name;
  bool saidWaiting = false;
  const brume::LogReadResult opened =
      request.follow ? waitForSource(request, &source, &name, &saidWaiting, err)
                     : openSource(request, &source, &name);
  if (!opened.ok()) return reportUnreadable(err, opened);
  brume::LogLevelFilter filter(request.lowestLevel);
  const brume::LogLineSink sink = [&](const std::string& line) {
    if (filter.keep(line)) out << brume::escapeControlCharacters(line) << '\n';
  };
  // 1. With --all, the rotated copies beside the log first, oldest first.
  if (request.all) {
    for (const std::string& copy : source->rotatedCopies(name)) {
      const brume::LogReadResult result = brume::readLogFile(*source, copy, sink);
      if (!result.ok()) return reportUnreadable(err, result);
    }
  }
  // 2. The log itself, once or as it grows.
  if (request.follow)
    return follow(std::move(source), name, request.pollMillis, saidWaiting, sink, out, err);
  const brume::LogReadResult result = brume::readLogFile(*source, name, sink);
  if (!printed(out, err)) return kExitOutputFailed;
  return result.ok() ? kExitOk : reportUnreadable(err, result);
}
