#pragma once
// tavvault's exit codes.
namespace tavvault {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the file is missing, unreadable or not a vault database
constexpr int kExitUsage = 2;   // the command line is wrong

}  // namespace tavvault
