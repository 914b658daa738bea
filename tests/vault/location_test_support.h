#pragma once
// Shared pieces of the vault location tests: a sandbox with fault injection, the log lines
// captured as "level tag: text", the vault's local and roaming places, and small real
// SQLite files to move around.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "brumeutils/strings.h"
#include "log/logger.h"
#include "platform/fault_injection_env.h"
#include "support/logging/line_logger.h"
#include "support/sandbox.h"

namespace locationtest {

using CapturingLogger = testsupport::LineLogger;

// The two record tables of a vault file, without triggers.
constexpr char kTables[] =
    "CREATE TABLE ksm_data (domain, subDomain, key, value, PRIMARY KEY (domain, subDomain, key));"
    "CREATE TABLE ksm_data_v2 (domain, subDomain, key, value, PRIMARY KEY (domain, subDomain, "
    "key));";
// The statement that adds the record ("Mirv", "app", |value|) = |value|.
std::string insertRow(const std::string& value);
// Commits one more row to the vault-like SQLite file at |absolutePath|.
void addRow(const std::string& absolutePath, const std::string& value);
// The values of ksm_data_v2 of the SQLite file at |absolutePath|, in insertion order.
std::vector<std::string> rowsAt(const std::string& absolutePath);

// In a child process: starts a transaction on the SQLite file at |absolutePath| large
// enough to spill into the file, then ends the process without committing, as a crash
// would. Never returns.
[[noreturn]] void writeAndDie(const std::string& absolutePath);

class LocationTest : public testsupport::SandboxTest {
 protected:
  using Op = platform::FaultInjectionEnv::Op;

  // Each test starts as a new process would: links not yet found refused.
  LocationTest();
  ~LocationTest() override;

  platform::FaultInjectionEnv& fault() { return fault_; }
  CapturingLogger& log() { return logger_; }

  // Sandbox-relative names of the vault places.
  static std::string local(const std::string& name = "ksm.db") {
    return "data/Varnell/Brume/" + name;
  }
  static std::string roaming(const std::string& name = "ksm.db") {
    return "config/Varnell/Brume/" + name;
  }
  std::string path(const std::string& relative) { return sandbox().path(relative); }

  void switchOn();
  // A vault-like SQLite file at |relative| holding one record whose key and value are
  // |value|; returns its bytes.
  std::string makeVault(const std::string& relative, const std::string& value);
  // The rows of the SQLite file at |relative|, in insertion order.
  std::vector<std::string> rows(const std::string& relative);

  platform::PathInfo info(const std::string& relative);
  std::string linkTarget(const std::string& relative);
  uint32_t mode(const std::string& relative) { return info(relative).mode & 0777; }
  // Every path under the sandbox's data/ and config/ with its kind and bytes, for
  // "nothing changed" checks.
  std::vector<std::string> snapshot();
  // The file names in the vault's local and roaming folders.
  std::vector<std::string> namesIn(const std::string& relativeFolder);

 private:
  platform::FaultInjectionEnv fault_;
  platform::ScopedEnvOverride envOverride_;
  testsupport::InstalledLineLogger logger_;
};

}  // namespace locationtest
