#pragma once
// BenchSandbox: a throw-away machine for one benchmark process. It makes a root folder
// (under the caller's TMPDIR, else /tmp) with home/, data/, config/, tmp/ and sysroot/,
// points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, TMPDIR (with its final "/") and
// BRUME_SYSROOT at them, and unsets the locale and download-folder variables, so that a
// benchmark never reads or writes the real user's files. The destructor restores every
// variable and removes the tree.
//
// Made first thing in main(): the process logger and the platform locations read these
// variables on first use. Not thread-safe; one per process.
#include <map>
#include <optional>
#include <string>

namespace bench {

class BenchSandbox {
 public:
  BenchSandbox();
  ~BenchSandbox();
  BenchSandbox(const BenchSandbox&) = delete;
  BenchSandbox& operator=(const BenchSandbox&) = delete;

  // False when the root folder could not be made; nothing was changed then.
  bool ready() const { return !root_.empty(); }
  // root() + "/" + |relative|.
  std::string path(const std::string& relative) const;
  std::string tempFolder() const { return path("tmp") + "/"; }
  std::string dataHome() const { return path("data"); }

  // Writes |bytes| to |absolutePath|, making the missing parent folders. False on failure.
  static bool writeFile(const std::string& absolutePath, const std::string& bytes);
  // Makes |absolutePath| and its parents. False on failure.
  static bool makeDirectories(const std::string& absolutePath);

  // The process's sandbox (null outside the benchmark main).
  static BenchSandbox* current();

 private:
  void setVariable(const char* name, const std::optional<std::string>& value);

  std::string root_;
  std::map<std::string, std::optional<std::string>> saved_;  // name -> original value
};

}  // namespace bench
