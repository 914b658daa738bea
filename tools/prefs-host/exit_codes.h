#pragma once
// prefs-host's exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;        // a command was answered "Failure"
constexpr int kExitLogUnreadable = 1;  // "log": the file is missing, unreadable, foreign or damaged
constexpr int kExitUsage = 2;          // the command line is wrong
constexpr int kExitUnavailable = 3;    // the extension could not be loaded or initialised
constexpr int kExitNotFound = 4;       // "get": no value stored and no --default
constexpr int kExitOutputFailed = 1;
constexpr int kExitBadFile = 5;  // "import": the file cannot be read or is not an export   // the
                                 // answers could not be written to stdout
