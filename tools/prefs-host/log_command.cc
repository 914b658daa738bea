// "prefs-host log": the extension's log file as UTF-8 text, one line per line, for people
// (the file itself is UTF-16, which grep and less cannot read). It reads the file the
// extension writes for this user, found the way the extension finds it, and never loads
// the extension: a reader must not add lines of its own.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "brumeutils/log_levels.h"
#include "commands.h"
#include "exit_codes.h"
#include "log/log_follower.h"
#include "log/log_level_filter.h"
#include "log/log_level_names.h"
#include "log/log_location.h"
#include "log/log_rotation.h"
#include "log/log_text_reader.h"
#include "platform/env.h"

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

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

int reportUnreadable(std::ostream& err, const brume::LogReadResult& result) {
  if (result.status == brume::LogReadStatus::kMissing) {
    err << "prefs-host log: no log file at " << result.path
        << " (nothing has been logged there yet)\n";
  } else {
    err << "prefs-host log: " << result.message() << "\n";
  }
  return kExitLogUnreadable;
}

// Prints what is appended to |path| until the process is stopped (or its output closes).
int follow(const std::string& path, int pollMillis, const brume::LogLineSink& sink,
           std::ostream& out, std::ostream& err) {
  brume::LogFollower follower(path);
  bool saidWaiting = false;
  for (;;) {
    const brume::LogReadResult result = follower.poll(sink);
    out.flush();
    if (!result.ok()) return reportUnreadable(err, result);
    if (!out) return kExitOk;  // nobody reads any more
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
  const std::string path = request.file.empty() ? brume::defaultLogFilePath() : request.file;
  brume::LogLevelFilter filter(request.lowestLevel);
  const brume::LogLineSink sink = [&](const std::string& line) {
    if (filter.keep(line)) out << line << '\n';
  };
  // 1. With --all, the rotated copies beside the log first, oldest first.
  if (request.all) {
    for (const std::string& copy : brume::rotatedCopiesOldestFirst(folderOf(path), nameOf(path))) {
      const brume::LogReadResult result = brume::readLogFile(copy, sink);
      if (!result.ok()) return reportUnreadable(err, result);
    }
  }
  // 2. The log itself, once or as it grows.
  if (request.follow) return follow(path, request.pollMillis, sink, out, err);
  const brume::LogReadResult result = brume::readLogFile(path, sink);
  out.flush();
  return result.ok() ? kExitOk : reportUnreadable(err, result);
}
