#pragma once
// FaultInjectionEnv: an EnvWrapper whose calls a test makes fail on purpose, since tests
// run as root and cannot meet permission failures for real.
//
//   platform::FaultInjectionEnv fault(&platform::defaultEnv());
//   platform::ScopedEnvOverride use(&fault);
//   fault.failAlways(FaultInjectionEnv::Op::kRename, ErrorKind::kAccessDenied, "ksm.db");
//   fault.failOnce(Op::kAppend, ErrorKind::kNoSpace);          // next write, then normal
//   fault.failNth(Op::kReadFile, 3, ErrorKind::kIoError);      // the third read only
//   fault.failFromNth(Op::kCreateDirectory, 2, ErrorKind::kNoSpace);  // 2nd and later
//   fault.reportReadOnly("Korrin.log");        // pathInfo says readOnly for such paths
//   fault.reportOwner("Pexa", 1234);           // ... and a foreign owner
//   fault.callCount(Op::kRename);               // calls seen, failed or not
//   fault.runBefore(Op::kOpenWritable, "Korrin.log", [&] { swapForLink(); });  // a race
//
// A rule applies to the calls of its operation whose path contains |pathSubstring| (every
// call when it is empty; for two-path calls either path; registry calls match against
// "ROOT\subkey\value"; DMI reads against the field name). Rules are checked in the order
// they were added; the first that fires decides. A failure's |code| defaults to the
// backend's usual error number for |kind| (EACCES for kAccessDenied, ...).
//
// Files opened through this Env stay subject to kAppend, kSync and kClose; they must not
// outlive it. Every method is thread-safe.
//
// kSetPermissions stands for every change of who may use an item: setPermissions,
// makeOwnerOnly, removeOthersAccess, grantFullControl and giveRightsOf, on their path.
// openReplacement is a kOpenWritable call.
//
// Folders held open (openDirectory) go through the same rules: a call through a handle
// counts as the operation of the same name (openWritable as kOpenWritable, readFile as
// kReadFile, openRandomAccess as kReadFile (its reads too), lockFile as kLockFile, rename,
// removeFile, copyFile, createDirectory, list as kListDirectory, makeOwnerOnly as kSetPermissions)
// on the path "<folder>/<name>" (the folder's own path for list and makeOwnerOnly); opening a
// folder, by path or through a handle, is kOpenDirectory. The pathInfo overrides apply to what the
// handles report: the folder's info(), entryInfo() and the opened file's description.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/env_wrapper.h"

namespace platform {

class FaultInjectionEnv : public EnvWrapper {
 public:
  enum class Op {
    kReadFile,
    kOpenWritable,
    kAppend,  // WritableFile::append
    kSync,    // WritableFile::sync
    kClose,   // WritableFile::close
    kRename,
    kRemoveFile,
    kRemoveDirectory,
    kCreateDirectory,
    kListDirectory,
    kCopyFile,
    kTruncateFile,
    kSyncFile,
    kSyncDirectory,
    kSetReadOnly,
    kSetPermissions,  // also every call that changes who may use an item (see below)
    kCreateSymlink,
    kRealPath,
    kReadLink,
    kLockFile,  // usually with ErrorKind::kTimedOut: the lock stays held elsewhere
    kExecutablePath,
    kKnownFolder,  // matched against knownFolderName() ("LocalAppData", "Temp", ...)
    kReadRegistryValue,
    kRegistryKeyExists,  // a firing rule makes the key look absent
    kMachineFactsAvailable,
    kReadDmiField,
    kProcessorBrandString,
    kListPciNetDevices,
    kListNetInterfaces,
    kListNetworkAdapters,
    kListBlockDevices,
    kUserName,
    kOsName,
    kFileVersion,      // matched against the module's path
    kMayReadAndWrite,  // a firing rule: the question cannot be answered
    // ---- folders held open ----
    kOpenDirectory,  // Env::openDirectory and DirectoryHandle::openDirectory
    // ---- end of folders held open ----
    kCount  // number of operations, not an operation
  };

  // |target| must outlive this object.
  explicit FaultInjectionEnv(Env* target) : EnvWrapper(target) {}

  // ---- failure rules ----
  void failOnce(Op op, ErrorKind kind, const std::string& pathSubstring = "", int code = 0);
  void failAlways(Op op, ErrorKind kind, const std::string& pathSubstring = "", int code = 0);
  // Fails the |n|-th matching call from now on (1 = the next one), once.
  void failNth(Op op, int n, ErrorKind kind, const std::string& pathSubstring = "", int code = 0);
  // Fails the |n|-th matching call and every later one.
  void failFromNth(Op op, int n, ErrorKind kind, const std::string& pathSubstring = "",
                   int code = 0);

  // ---- pathInfo and fact overrides ----
  // Paths containing |pathSubstring| report readOnly (write bits cleared in mode).
  void reportReadOnly(const std::string& pathSubstring);
  // Paths containing |pathSubstring| report |ownerId| as their owner.
  void reportOwner(const std::string& pathSubstring, uint32_t ownerId);
  // Paths containing |pathSubstring| report kMissing.
  void reportMissing(const std::string& pathSubstring);
  // mayReadAndWrite answers "no" for paths containing |pathSubstring|: their own rights keep
  // this user out. (reportReadOnly paths answer "no" too.)
  void reportNoAccess(const std::string& pathSubstring);
  // Answers of osFacts(), uiLanguage(), userName(), userId() and executablePath() in place
  // of the target's.
  void setOsFacts(const OsFacts& facts);
  void setUiLanguage(const UiLanguage& language);
  void setUserName(const std::string& name);
  void setUserId(uint32_t id);
  void setExecutablePath(const std::string& path);
  // comInitialize() answers |result| without taking a reference (e.g. kChangedMode, a
  // thread already in another apartment), until clear().
  void setComInitResult(ComInitResult result);

  // ---- races ----
  // Runs |action| once, right before the next call of |op| whose path contains
  // |pathSubstring| goes on (before its rules are consulted), so that a test can change
  // the file system between a check and the call it guards. |action| runs outside the
  // wrapper's lock and may use the wrapper.
  void runBefore(Op op, const std::string& pathSubstring, std::function<void()> action);

  // Removes every rule and override and resets the counts.
  void clear();
  // Calls of |op| since construction or the last clear(), failed or not.
  int callCount(Op op) const;
  // Failures injected into |op| since construction or the last clear().
  int injectedCount(Op op) const;

  // Consults the rules for one call of |op| on |path| (and |otherPath| for two-path calls);
  // counts the call. Returns the failure to report, or ok.
  Status check(Op op, const std::string& path, const std::string& otherPath = "");

  // ---- the faulted calls ----
  PathInfo pathInfo(const std::string& path) override;
  // kReadFile rules also fail openRandomAccess and the reads of files it opened.
  Status openRandomAccess(const std::string& path,
                          std::unique_ptr<RandomAccessFile>* file) override;
  Status readFile(const std::string& path, std::string* data,
                  std::optional<uint64_t> maxBytes = std::nullopt) override;
  Status openWritable(const std::string& path, OpenMode mode, std::unique_ptr<WritableFile>* file,
                      Access access = Access::kUsual) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status removeFile(const std::string& path) override;
  Status removeDirectory(const std::string& path) override;
  Status createDirectory(const std::string& path, Access access = Access::kUsual) override;
  Status listDirectory(const std::string& path, std::vector<std::string>* names) override;
  Status copyFile(const std::string& from, const std::string& to) override;
  Status truncateFile(const std::string& path) override;
  Status syncFile(const std::string& path) override;
  Status syncDirectory(const std::string& path) override;
  Status setReadOnly(const std::string& path, bool readOnly) override;
  Status setPermissions(const std::string& path, uint32_t mode) override;
  // The owner is the current user when it is setUserId's id (else as the target says).
  bool ownedByCurrentUser(const PathInfo& info) override;
  // These change who may use an item: kSetPermissions rules on |path|.
  Status makeOwnerOnly(const std::string& path) override;
  Status removeOthersAccess(const std::string& path, const PathInfo& info) override;
  Status grantFullControl(const std::string& path) override;
  // kMayReadAndWrite rules, then the reportNoAccess and reportReadOnly overrides.
  Status mayReadAndWrite(const std::string& path, bool* allowed) override;
  Status giveRightsOf(const std::string& replaced, const PathInfo& replacedInfo,
                      const std::string& path) override;
  // A kOpenWritable call on |path|; the file it opens stays subject to the write rules.
  Status openReplacement(const std::string& path, const std::string& replaced,
                         const PathInfo& replacedInfo, std::unique_ptr<WritableFile>* file,
                         bool* rightsComplete) override;
  Status createSymlink(const std::string& target, const std::string& link) override;
  Status realPath(const std::string& path, std::string* resolved) override;
  Status readLink(const std::string& path, std::string* target) override;
  Status lockFile(const std::string& lockPath, int timeoutMs,
                  std::unique_ptr<FileLock>* lock) override;
  Status executablePath(std::string* path) override;
  Status knownFolder(KnownFolder kind, std::string* path) override;
  Status readRegistryValue(const std::string& root, const std::string& subkey,
                           const std::string& valueName, RegistryView view, RegistryValueType type,
                           RegistryValue* value,
                           uint64_t queryBufferBytes = kRegistryQueryBufferBytes) override;
  bool registryKeyExists(const std::string& root, const std::string& subkey,
                         RegistryView view) override;
  Status machineFactsAvailable() override;
  Status readDmiField(const std::string& name, std::string* value) override;
  Status processorBrandString(std::string* brand) override;
  Status listPciNetDevices(std::vector<PciNetDevice>* devices) override;
  Status listNetInterfaces(std::vector<NetInterface>* interfaces) override;
  Status listNetworkAdapters(std::vector<NetworkAdapter>* adapters) override;
  Status listBlockDevices(std::vector<BlockDevice>* devices) override;
  Status userName(std::string* name) override;
  uint32_t userId() override;
  OsFacts osFacts() override;
  Status osName(std::string* name) override;
  UiLanguage uiLanguage() override;
  Status fileVersion(const std::string& modulePath, FileVersion* version) override;
  ComInitResult comInitialize() override;

  // ---- folders held open ----
  Status openDirectory(const std::string& path, std::unique_ptr<DirectoryHandle>* dir) override;
  // For the handles it hands out: |info| of |path| with the pathInfo overrides applied,
  // and |file| (opened at |path|) subject to the kAppend, kSync and kClose rules.
  PathInfo overridePathInfo(const std::string& path, PathInfo info);
  std::unique_ptr<WritableFile> wrapWritable(const std::string& path,
                                             std::unique_ptr<WritableFile> file);
  // |file| (opened at |path|) with its reads subject to the kReadFile rules.
  std::unique_ptr<RandomAccessFile> wrapRandomAccess(const std::string& path,
                                                     std::unique_ptr<RandomAccessFile> file);
  // ---- end of folders held open ----

 private:
  struct Rule {
    Op op = Op::kReadFile;
    std::string pathSubstring;
    ErrorKind kind = ErrorKind::kNone;
    int code = 0;
    int firstFailingCall = 1;  // among the matching calls, counted from 1
    bool persistent = false;
    int matchingCalls = 0;
    bool fired = false;
  };
  struct Hook {
    Op op = Op::kReadFile;
    std::string pathSubstring;
    std::function<void()> action;
  };
  struct PathOverride {
    std::string pathSubstring;
    std::optional<uint32_t> ownerId;
    bool readOnly = false;
    bool missing = false;
    bool noAccess = false;
  };

  void addRule(Op op, int n, bool persistent, ErrorKind kind, const std::string& pathSubstring,
               int code);
  void runHook(Op op, const std::string& path, const std::string& otherPath);

  mutable std::mutex mu_;
  std::vector<Rule> rules_;                          // GUARDED_BY(mu_)
  std::vector<PathOverride> pathOverrides_;          // GUARDED_BY(mu_)
  std::vector<Hook> hooks_;                          // GUARDED_BY(mu_)
  std::optional<OsFacts> osFacts_;                   // GUARDED_BY(mu_)
  std::optional<UiLanguage> uiLanguage_;             // GUARDED_BY(mu_)
  std::optional<std::string> userName_;              // GUARDED_BY(mu_)
  std::optional<uint32_t> userId_;                   // GUARDED_BY(mu_)
  std::optional<std::string> executablePath_;        // GUARDED_BY(mu_)
  std::optional<ComInitResult> comInitResult_;       // GUARDED_BY(mu_)
  int calls_[static_cast<int>(Op::kCount)] = {};     // GUARDED_BY(mu_)
  int injected_[static_cast<int>(Op::kCount)] = {};  // GUARDED_BY(mu_)
};

}  // namespace platform
