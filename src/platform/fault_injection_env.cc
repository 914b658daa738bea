/*
 * Puts fault rules in front of another Env. Most calls first go to check(), which runs a waiting
 * hook, counts the call and asks the rules in order; if none fires, the call goes on to the target
 * through EnvWrapper. Opened files come back in wrappers that hold a pointer to this object and
 * call check() again for their own reads or writes. Path overrides and fixed answers change what
 * is reported, not what the target does. One mutex guards all of this state, and it is released
 * before a hook runs or the target is called, so both may come back into this object.
 */
#include "platform/fault_injection_env.h"

#include "platform/faulty_directory_handle.h"

namespace platform {
namespace {

using Op = FaultInjectionEnv::Op;

// Plain, case-sensitive substring search, so "ksm.db" also matches "/a/ksm.db.tmp". An empty
// pattern matches every path, the empty one included; a non-empty pattern never matches an empty
// path.
bool matches(const std::string& pathSubstring, const std::string& path) {
  return pathSubstring.empty() || path.find(pathSubstring) != std::string::npos;
}

// A file whose writes go through the fault rules of the Env that opened it.
class FaultyWritableFile final : public WritableFile {
 public:
  // |fault| must outlive this file.
  FaultyWritableFile(FaultInjectionEnv* fault, std::string path,
                     std::unique_ptr<WritableFile> target)
      : fault_(fault), path_(std::move(path)), target_(std::move(target)) {}

  Status append(const std::string& data) override {
    // The rules come first, so an injected failure leaves the target without any of the data;
    // there are no partial writes.
    Status status = fault_->check(Op::kAppend, path_);
    return status ? target_->append(data) : status;
  }
  Status sync() override {
    Status status = fault_->check(Op::kSync, path_);
    return status ? target_->sync() : status;
  }
  // An injected failure still closes the file, as a failed close(2) does.
  Status close() override {
    // The target is closed whichever way the check goes. An injected failure hides the target's
    // own close result, which is returned only when no rule fired.
    Status status = fault_->check(Op::kClose, path_);
    Status closed = target_->close();
    return status ? closed : status;
  }
  // The size and the permissions are passed straight through: no operation stands for them, so
  // they are neither counted nor made to fail.
  uint64_t size() const override { return target_->size(); }
  uint32_t permissions() const override { return target_->permissions(); }
  // What a look tells, the overrides of the path opened included.
  PathInfo info() const override { return fault_->overridePathInfo(path_, target_->info()); }

 private:
  // Not owned. The pointer is used on every append, sync, close and info call, which is why the
  // Env has to live longer than the file.
  FaultInjectionEnv* fault_;
  std::string path_;
  std::unique_ptr<WritableFile> target_;
};

// A file whose reads go through the kReadFile rules of the Env that opened it.
class FaultyRandomAccessFile final : public RandomAccessFile {
 public:
  // |fault| must outlive this file.
  FaultyRandomAccessFile(FaultInjectionEnv* fault, std::string path,
                         std::unique_ptr<RandomAccessFile> target)
      : fault_(fault), path_(std::move(path)), target_(std::move(target)) {}

  Status read(uint64_t offset, size_t length, std::string* data) override {
    // Reads share the kReadFile count with the open that produced this file. With
    // failNth(kReadFile, 3), the open is call 1, the first read is call 2 and the second read is
    // the one that fails.
    Status status = fault_->check(Op::kReadFile, path_);
    return status ? target_->read(offset, length, data) : status;
  }

 private:
  FaultInjectionEnv* fault_;
  std::string path_;
  std::unique_ptr<RandomAccessFile> target_;
};

// Builds the text that registry rules are matched against, for example "HKCU", "Software\App" and
// "Path" give "HKCU\Software\App\Path". An empty value name leaves a trailing backslash.
std::string registryPath(const std::string& root, const std::string& subkey,
                         const std::string& valueName) {
  return root + "\\" + subkey + "\\" + valueName;
}

}  // namespace

// ---- rules ----

void FaultInjectionEnv::addRule(Op op, int n, bool persistent, ErrorKind kind,
                                const std::string& pathSubstring, int code) {
  // A new rule starts with no matching calls and not fired, so it counts from the moment it is
  // added and not from the totals in calls_.
  Rule rule;
  rule.op = op;
  rule.pathSubstring = pathSubstring;
  rule.kind = kind;
  // A code of 0 means "not given" and is replaced by the usual number for the kind.
  rule.code = code != 0 ? code : errorCodeFor(kind);
  // Calls are counted from 1, so 0 and negative numbers are taken as 1, the next matching call.
  rule.firstFailingCall = n < 1 ? 1 : n;
  rule.persistent = persistent;
  std::lock_guard<std::mutex> lock(mu_);
  // Appending keeps the order in which rules were added, and check() relies on it to decide which
  // rule wins.
  rules_.push_back(rule);
}

void FaultInjectionEnv::failOnce(Op op, ErrorKind kind, const std::string& pathSubstring,
                                 int code) {
  addRule(op, 1, false, kind, pathSubstring, code);
}

void FaultInjectionEnv::failAlways(Op op, ErrorKind kind, const std::string& pathSubstring,
                                   int code) {
  addRule(op, 1, true, kind, pathSubstring, code);
}

void FaultInjectionEnv::failNth(Op op, int n, ErrorKind kind, const std::string& pathSubstring,
                                int code) {
  addRule(op, n, false, kind, pathSubstring, code);
}

void FaultInjectionEnv::failFromNth(Op op, int n, ErrorKind kind, const std::string& pathSubstring,
                                    int code) {
  // With n = 2 the first matching call goes through, and the second, third and later ones fail
  // until clear().
  addRule(op, n, true, kind, pathSubstring, code);
}

void FaultInjectionEnv::reportReadOnly(const std::string& pathSubstring) {
  std::lock_guard<std::mutex> lock(mu_);
  // The word override is special only in certain places of a declaration, so it can serve as a
  // variable name here. Each report call adds an entry instead of replacing an earlier one, and
  // several entries may apply to one path.
  PathOverride override;
  override.pathSubstring = pathSubstring;
  override.readOnly = true;
  pathOverrides_.push_back(override);
}

void FaultInjectionEnv::reportOwner(const std::string& pathSubstring, uint32_t ownerId) {
  std::lock_guard<std::mutex> lock(mu_);
  PathOverride override;
  override.pathSubstring = pathSubstring;
  // Held as an optional, so owner id 0 is a real answer and differs from "no owner override".
  override.ownerId = ownerId;
  pathOverrides_.push_back(override);
}

void FaultInjectionEnv::reportMissing(const std::string& pathSubstring) {
  std::lock_guard<std::mutex> lock(mu_);
  PathOverride override;
  override.pathSubstring = pathSubstring;
  // Read only by overridePathInfo(). Opening, reading or removing such a path still reaches the
  // target.
  override.missing = true;
  pathOverrides_.push_back(override);
}

void FaultInjectionEnv::reportNoAccess(const std::string& pathSubstring) {
  std::lock_guard<std::mutex> lock(mu_);
  PathOverride override;
  override.pathSubstring = pathSubstring;
  // Read only by mayReadAndWrite(); the pathInfo of the path stays as it was.
  override.noAccess = true;
  pathOverrides_.push_back(override);
}

void FaultInjectionEnv::setOsFacts(const OsFacts& facts) {
  std::lock_guard<std::mutex> lock(mu_);
  osFacts_ = facts;
}

void FaultInjectionEnv::setUiLanguage(const UiLanguage& language) {
  std::lock_guard<std::mutex> lock(mu_);
  uiLanguage_ = language;
}

void FaultInjectionEnv::setUserName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mu_);
  userName_ = name;
}

void FaultInjectionEnv::setUserId(uint32_t id) {
  std::lock_guard<std::mutex> lock(mu_);
  // Used by both userId() and ownedByCurrentUser(), so the two agree about who the current user
  // is.
  userId_ = id;
}

void FaultInjectionEnv::setExecutablePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  executablePath_ = path;
}

void FaultInjectionEnv::setComInitResult(ComInitResult result) {
  std::lock_guard<std::mutex> lock(mu_);
  comInitResult_ = result;
}

ComInitResult FaultInjectionEnv::comInitialize() {
  {
    // The lock ends with this block, so the target's comInitialize() below runs without it. This
    // call has no operation of its own and is not counted.
    std::lock_guard<std::mutex> lock(mu_);
    if (comInitResult_) return *comInitResult_;
  }
  return EnvWrapper::comInitialize();
}

void FaultInjectionEnv::clear() {
  // Everything goes in one locked step, so another thread never sees half of the setup. Hooks that
  // have not run yet are dropped. Files already open stay wrapped and keep calling check(), where
  // they meet whatever rules are added later.
  std::lock_guard<std::mutex> lock(mu_);
  comInitResult_.reset();
  rules_.clear();
  pathOverrides_.clear();
  hooks_.clear();
  osFacts_.reset();
  uiLanguage_.reset();
  userName_.reset();
  userId_.reset();
  executablePath_.reset();
  // kCount comes last in the enum, so its value is the number of operations and the loop covers
  // both arrays in full. A new operation has to be added before it.
  for (int i = 0; i < static_cast<int>(Op::kCount); ++i) calls_[i] = injected_[i] = 0;
}

int FaultInjectionEnv::callCount(Op op) const {
  // The mutex is mutable so that this const method can lock it.
  std::lock_guard<std::mutex> lock(mu_);
  return calls_[static_cast<int>(op)];
}

int FaultInjectionEnv::injectedCount(Op op) const {
  std::lock_guard<std::mutex> lock(mu_);
  return injected_[static_cast<int>(op)];
}

// The hook runs before the lock is taken because its action may call this object again, and the
// mutex is not recursive. Calls made by the action are therefore counted before the one that
// triggered it.
Status FaultInjectionEnv::check(Op op, const std::string& path, const std::string& otherPath) {
  runHook(op, path, otherPath);
  std::lock_guard<std::mutex> lock(mu_);
  // Counted before any rule is looked at, so callCount() includes calls that no rule matches.
  ++calls_[static_cast<int>(op)];
  for (Rule& rule : rules_) {
    if (rule.op != op) continue;
    // For a two-path call one matching path is enough, and the call counts once for the rule even
    // if both match.
    if (!matches(rule.pathSubstring, path) &&
        (otherPath.empty() || !matches(rule.pathSubstring, otherPath))) {
      continue;
    }
    // Only rules that are reached count the call, since a firing rule returns at once. With
    // failOnce followed by failNth(2) on the same operation, call 1 fails by the first rule and is
    // not seen by the second; calls 2 and 3 are then its first and second, so call 3 fails.
    ++rule.matchingCalls;
    // A failNth(3) rule skips calls 1 and 2, fires on 3, and skips 4 because it has fired and is
    // not persistent. A failFromNth(2) rule skips call 1 and fires on 2, 3 and so on. A skipped
    // rule leaves the decision to the rules after it.
    if (rule.matchingCalls < rule.firstFailingCall || (rule.fired && !rule.persistent)) continue;
    rule.fired = true;
    ++injected_[static_cast<int>(op)];
    return Status::error(rule.kind, rule.code);
  }
  return Status::ok();
}

// ---- the faulted calls ----

PathInfo FaultInjectionEnv::pathInfo(const std::string& path) {
  // The target is asked first and its answer is then edited. There is no check() here, so pathInfo
  // cannot be made to fail, only to report something else.
  return overridePathInfo(path, EnvWrapper::pathInfo(path));
}

Status FaultInjectionEnv::openRandomAccess(const std::string& path,
                                           std::unique_ptr<RandomAccessFile>* file) {
  Status status = check(Op::kReadFile, path);
  if (!status) return status;
  // Opened into a local first, so the caller's pointer is set only on success and never receives
  // an unwrapped file.
  std::unique_ptr<RandomAccessFile> opened;
  status = EnvWrapper::openRandomAccess(path, &opened);
  if (status) *file = std::make_unique<FaultyRandomAccessFile>(this, path, std::move(opened));
  return status;
}

Status FaultInjectionEnv::readFile(const std::string& path, std::string* data,
                                   std::optional<uint64_t> maxBytes) {
  // One call counts once, whatever the size of the file or the limit given.
  Status status = check(Op::kReadFile, path);
  return status ? EnvWrapper::readFile(path, data, maxBytes) : status;
}

Status FaultInjectionEnv::openWritable(const std::string& path, OpenMode mode,
                                       std::unique_ptr<WritableFile>* file, Access access) {
  Status status = check(Op::kOpenWritable, path);
  if (!status) return status;
  std::unique_ptr<WritableFile> opened;
  status = EnvWrapper::openWritable(path, mode, &opened, access);
  // The wrapper keeps the path used for opening, so later append, sync and close rules match that
  // name even after the file is renamed.
  if (status) *file = std::make_unique<FaultyWritableFile>(this, path, std::move(opened));
  return status;
}

Status FaultInjectionEnv::rename(const std::string& from, const std::string& to) {
  // Both names are given, so a rule can pick out a rename by its source or by its destination.
  Status status = check(Op::kRename, from, to);
  return status ? EnvWrapper::rename(from, to) : status;
}

Status FaultInjectionEnv::removeFile(const std::string& path) {
  Status status = check(Op::kRemoveFile, path);
  return status ? EnvWrapper::removeFile(path) : status;
}

Status FaultInjectionEnv::removeDirectory(const std::string& path) {
  Status status = check(Op::kRemoveDirectory, path);
  return status ? EnvWrapper::removeDirectory(path) : status;
}

Status FaultInjectionEnv::createDirectory(const std::string& path, Access access) {
  Status status = check(Op::kCreateDirectory, path);
  return status ? EnvWrapper::createDirectory(path, access) : status;
}

Status FaultInjectionEnv::listDirectory(const std::string& path, std::vector<std::string>* names) {
  Status status = check(Op::kListDirectory, path);
  return status ? EnvWrapper::listDirectory(path, names) : status;
}

Status FaultInjectionEnv::copyFile(const std::string& from, const std::string& to) {
  Status status = check(Op::kCopyFile, from, to);
  return status ? EnvWrapper::copyFile(from, to) : status;
}

Status FaultInjectionEnv::truncateFile(const std::string& path) {
  Status status = check(Op::kTruncateFile, path);
  return status ? EnvWrapper::truncateFile(path) : status;
}

Status FaultInjectionEnv::syncFile(const std::string& path) {
  // Syncing by path is kSyncFile; sync() on an open file is kSync. A rule for one does not touch
  // the other.
  Status status = check(Op::kSyncFile, path);
  return status ? EnvWrapper::syncFile(path) : status;
}

Status FaultInjectionEnv::syncDirectory(const std::string& path) {
  Status status = check(Op::kSyncDirectory, path);
  return status ? EnvWrapper::syncDirectory(path) : status;
}

Status FaultInjectionEnv::setReadOnly(const std::string& path, bool readOnly) {
  // Has an operation of its own: kSetPermissions rules do not fire here.
  Status status = check(Op::kSetReadOnly, path);
  return status ? EnvWrapper::setReadOnly(path, readOnly) : status;
}

Status FaultInjectionEnv::setPermissions(const std::string& path, uint32_t mode) {
  Status status = check(Op::kSetPermissions, path);
  return status ? EnvWrapper::setPermissions(path, mode) : status;
}

bool FaultInjectionEnv::ownedByCurrentUser(const PathInfo& info) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // With setUserId(1000), an info whose owner was overridden to 1234 gives false. Without a set
    // id the target decides, even if the info carries an overridden owner.
    if (userId_) return info.ownerId == *userId_;
  }
  return EnvWrapper::ownedByCurrentUser(info);
}

Status FaultInjectionEnv::makeOwnerOnly(const std::string& path) {
  Status status = check(Op::kSetPermissions, path);
  return status ? EnvWrapper::makeOwnerOnly(path) : status;
}

Status FaultInjectionEnv::mayReadAndWrite(const std::string& path, bool* allowed) {
  Status status = check(Op::kMayReadAndWrite, path);
  if (!status) return status;
  // A local answer leaves the caller's value untouched when a rule fires or the target fails.
  bool answer = false;
  status = EnvWrapper::mayReadAndWrite(path, &answer);
  if (!status) return status;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (const PathOverride& override : pathOverrides_) {
      if (matches(override.pathSubstring, path) && (override.noAccess || override.readOnly)) {
        // Overrides can only turn a yes into a no; they never grant access the target denied.
        answer = false;
      }
    }
  }
  *allowed = answer;
  return Status::ok();
}

Status FaultInjectionEnv::removeOthersAccess(const std::string& path, const PathInfo& info) {
  Status status = check(Op::kSetPermissions, path);
  return status ? EnvWrapper::removeOthersAccess(path, info) : status;
}

Status FaultInjectionEnv::grantFullControl(const std::string& path) {
  Status status = check(Op::kSetPermissions, path);
  return status ? EnvWrapper::grantFullControl(path) : status;
}

Status FaultInjectionEnv::openReplacement(const std::string& path, const std::string& replaced,
                                          const PathInfo& replacedInfo,
                                          std::unique_ptr<WritableFile>* file,
                                          bool* rightsComplete) {
  // Rules are matched against the file being opened, not against the one it replaces. When one
  // fires, rightsComplete is left as the caller had it.
  Status status = check(Op::kOpenWritable, path);
  if (!status) return status;
  std::unique_ptr<WritableFile> opened;
  status = EnvWrapper::openReplacement(path, replaced, replacedInfo, &opened, rightsComplete);
  if (status) *file = std::make_unique<FaultyWritableFile>(this, path, std::move(opened));
  return status;
}

Status FaultInjectionEnv::giveRightsOf(const std::string& replaced, const PathInfo& replacedInfo,
                                       const std::string& path) {
  // Matched against the item that receives the rights, since that is the one being changed.
  Status status = check(Op::kSetPermissions, path);
  return status ? EnvWrapper::giveRightsOf(replaced, replacedInfo, path) : status;
}

Status FaultInjectionEnv::createSymlink(const std::string& target, const std::string& link) {
  // The link is the path acted on, so it goes first; a rule may also match the target's text.
  Status status = check(Op::kCreateSymlink, link, target);
  return status ? EnvWrapper::createSymlink(target, link) : status;
}

Status FaultInjectionEnv::realPath(const std::string& path, std::string* resolved) {
  Status status = check(Op::kRealPath, path);
  return status ? EnvWrapper::realPath(path, resolved) : status;
}

Status FaultInjectionEnv::readLink(const std::string& path, std::string* target) {
  Status status = check(Op::kReadLink, path);
  return status ? EnvWrapper::readLink(path, target) : status;
}

Status FaultInjectionEnv::lockFile(const std::string& lockPath, int timeoutMs,
                                   std::unique_ptr<FileLock>* lock) {
  // An injected failure returns at once, without waiting for timeoutMs, so a test of a lock
  // timeout takes no time.
  Status status = check(Op::kLockFile, lockPath);
  return status ? EnvWrapper::lockFile(lockPath, timeoutMs, lock) : status;
}

Status FaultInjectionEnv::executablePath(std::string* path) {
  // There is no path to match, so only rules with an empty pattern can fire. They come before the
  // answer set by setExecutablePath(), which lets a test make the call fail even when a path is
  // set.
  Status status = check(Op::kExecutablePath, "");
  if (!status) return status;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (executablePath_) {
      *path = *executablePath_;
      return Status::ok();
    }
  }
  return EnvWrapper::executablePath(path);
}

Status FaultInjectionEnv::knownFolder(KnownFolder kind, std::string* path) {
  // The rule sees the folder's name, not the path it resolves to.
  Status status = check(Op::kKnownFolder, knownFolderName(kind));
  return status ? EnvWrapper::knownFolder(kind, path) : status;
}

Status FaultInjectionEnv::readRegistryValue(const std::string& root, const std::string& subkey,
                                            const std::string& valueName, RegistryView view,
                                            RegistryValueType type, RegistryValue* value,
                                            uint64_t queryBufferBytes) {
  Status status = check(Op::kReadRegistryValue, registryPath(root, subkey, valueName));
  if (!status) return status;
  return EnvWrapper::readRegistryValue(root, subkey, valueName, view, type, value,
                                       queryBufferBytes);
}

bool FaultInjectionEnv::registryKeyExists(const std::string& root, const std::string& subkey,
                                          RegistryView view) {
  // The result is a bool, so the rule's kind and code are lost and the caller just sees an absent
  // key. The failure still shows in injectedCount().
  if (!check(Op::kRegistryKeyExists, root + "\\" + subkey)) return false;
  return EnvWrapper::registryKeyExists(root, subkey, view);
}

Status FaultInjectionEnv::machineFactsAvailable() {
  Status status = check(Op::kMachineFactsAvailable, "");
  return status ? EnvWrapper::machineFactsAvailable() : status;
}

Status FaultInjectionEnv::readDmiField(const std::string& name, std::string* value) {
  Status status = check(Op::kReadDmiField, name);
  return status ? EnvWrapper::readDmiField(name, value) : status;
}

Status FaultInjectionEnv::processorBrandString(std::string* brand) {
  Status status = check(Op::kProcessorBrandString, "");
  return status ? EnvWrapper::processorBrandString(brand) : status;
}

Status FaultInjectionEnv::listPciNetDevices(std::vector<PciNetDevice>* devices) {
  Status status = check(Op::kListPciNetDevices, "");
  return status ? EnvWrapper::listPciNetDevices(devices) : status;
}

Status FaultInjectionEnv::listNetInterfaces(std::vector<NetInterface>* interfaces) {
  Status status = check(Op::kListNetInterfaces, "");
  return status ? EnvWrapper::listNetInterfaces(interfaces) : status;
}

Status FaultInjectionEnv::listNetworkAdapters(std::vector<NetworkAdapter>* adapters) {
  Status status = check(Op::kListNetworkAdapters, "");
  return status ? EnvWrapper::listNetworkAdapters(adapters) : status;
}

Status FaultInjectionEnv::listBlockDevices(std::vector<BlockDevice>* devices) {
  Status status = check(Op::kListBlockDevices, "");
  return status ? EnvWrapper::listBlockDevices(devices) : status;
}

Status FaultInjectionEnv::userName(std::string* name) {
  // The same order as in executablePath(): a failure rule first, then the set name, then the
  // target.
  Status status = check(Op::kUserName, "");
  if (!status) return status;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (userName_) {
      *name = *userName_;
      return Status::ok();
    }
  }
  return EnvWrapper::userName(name);
}

uint32_t FaultInjectionEnv::userId() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // There is no Status to return, so this call has no failure rules and is not counted; it can
    // only be given a fixed answer.
    if (userId_) return *userId_;
  }
  return EnvWrapper::userId();
}

OsFacts FaultInjectionEnv::osFacts() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (osFacts_) return *osFacts_;
  }
  return EnvWrapper::osFacts();
}

UiLanguage FaultInjectionEnv::uiLanguage() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (uiLanguage_) return *uiLanguage_;
  }
  return EnvWrapper::uiLanguage();
}

Status FaultInjectionEnv::fileVersion(const std::string& modulePath, FileVersion* version) {
  Status status = check(Op::kFileVersion, modulePath);
  return status ? EnvWrapper::fileVersion(modulePath, version) : status;
}

Status FaultInjectionEnv::osName(std::string* name) {
  Status status = check(Op::kOsName, "");
  return status ? EnvWrapper::osName(name) : status;
}

// ---- folders held open ----

void FaultInjectionEnv::runBefore(Op op, const std::string& pathSubstring,
                                  std::function<void()> action) {
  std::lock_guard<std::mutex> lock(mu_);
  // Hooks queue up in the order they are added. Two hooks for the same operation and path run on
  // two successive calls, one each.
  hooks_.push_back({op, pathSubstring, std::move(action)});
}

// Takes the first hook for this call out of the list and runs it without the lock.
void FaultInjectionEnv::runHook(Op op, const std::string& path, const std::string& otherPath) {
  std::function<void()> action;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto hook = hooks_.begin(); hook != hooks_.end(); ++hook) {
      if (hook->op != op) continue;
      if (!matches(hook->pathSubstring, path) &&
          (otherPath.empty() || !matches(hook->pathSubstring, otherPath))) {
        continue;
      }
      action = std::move(hook->action);
      // Erasing makes the iterator invalid, so the action is moved out first and the loop ends
      // right after. As the hook is already gone when it runs, an action that makes the same kind
      // of call does not start itself again.
      hooks_.erase(hook);
      break;
    }
  }
  // Empty when no hook matched; calling an empty std::function would throw.
  if (action) action();
}

PathInfo FaultInjectionEnv::overridePathInfo(const std::string& path, PathInfo info) {
  std::lock_guard<std::mutex> lock(mu_);
  for (const PathOverride& override : pathOverrides_) {
    if (!matches(override.pathSubstring, path)) continue;
    // Missing wins over all other overrides, whatever their order, because the changes made so far
    // are thrown away with the info.
    if (override.missing) return PathInfo();
    // An item that is not there has no owner or mode to change, so the other overrides leave it as
    // it is.
    if (info.type == PathType::kMissing) continue;
    if (override.readOnly) {
      info.readOnly = true;
      // Clears the write bits of owner, group and others, so that mode and readOnly agree: 0644
      // becomes 0444 and 0755 becomes 0555.
      info.mode &= ~0222u;
    }
    // When several entries match, the owner added last is the one reported.
    if (override.ownerId) info.ownerId = *override.ownerId;
  }
  return info;
}

// Takes ownership of a file that is already open. Nothing is checked or counted here, so the
// caller has to consult the kOpenWritable rules itself before opening.
std::unique_ptr<WritableFile> FaultInjectionEnv::wrapWritable(const std::string& path,
                                                              std::unique_ptr<WritableFile> file) {
  return std::make_unique<FaultyWritableFile>(this, path, std::move(file));
}

std::unique_ptr<RandomAccessFile> FaultInjectionEnv::wrapRandomAccess(
    const std::string& path, std::unique_ptr<RandomAccessFile> file) {
  // As with wrapWritable(), the open itself is not counted here; only the reads that follow are.
  return std::make_unique<FaultyRandomAccessFile>(this, path, std::move(file));
}

Status FaultInjectionEnv::openDirectory(const std::string& path,
                                        std::unique_ptr<DirectoryHandle>* dir) {
  Status status = check(Op::kOpenDirectory, path);
  if (!status) return status;
  std::unique_ptr<DirectoryHandle> opened;
  status = EnvWrapper::openDirectory(path, &opened);
  // The handle gets this object and the folder's path, so that its own calls can be put to the
  // same rules. The caller's pointer is set only when the folder was opened.
  if (status) *dir = makeFaultyDirectoryHandle(this, path, std::move(opened));
  return status;
}

// ---- end of folders held open ----

}  // namespace platform
