/*
 * Passes operating-system calls through to another Env, so that a derived class can change a few
 * answers and leave the rest real. A call arrives by virtual dispatch, goes with its arguments
 * unchanged to the one stored pointer, and the target's result or output comes back untouched. The
 * forwards do not go through one another: overriding one leaves its neighbours answering from the
 * target, so related calls have to be faked together. The wrapper keeps no state besides that
 * pointer, which is set once at construction, so using it from several threads is as sound as
 * using the target so.
 */
#pragma once
// EnvWrapper: an Env that forwards every call to a target Env. Tests derive from it and
// override only what they fake. |target| must outlive the wrapper.
#include "platform/directory_handle.h"
#include "platform/env.h"

namespace platform {

// The non-virtual helpers inherited from Env run on this object: an override of pathInfo also
// decides exists(), and one of knownFolder also decides homeFolder(), tempFolder() and their like.
// A new pure virtual in Env needs a forward here, or the class becomes abstract and can no longer
// be created.
class EnvWrapper : public Env {
 public:
  // The target must not be null, nor lead back to this wrapper, which would recurse without end.
  // Once the wrapper is installed, env() returns the wrapper itself, so take the target from
  // defaultEnv(), or from env() before installing.
  explicit EnvWrapper(Env* target) : target_(target) {}
  // Lets an override reach the real call, since target_ is private; calling the EnvWrapper version
  // of the method does the same.
  Env* target() const { return target_; }

  // ---- files and folders ----
  PathInfo pathInfo(const std::string& path) override { return target_->pathInfo(path); }
  // The default is repeated because default arguments follow the static type of the call: without
  // it, a call through an EnvWrapper would have to name maxBytes. Keep it equal to the one in Env.
  Status readFile(const std::string& path, std::string* data,
                  std::optional<uint64_t> maxBytes = std::nullopt) override {
    // An absent maxBytes stays absent, which leaves the whole-file limit to the target; a limit of
    // 0 is a different request.
    return target_->readFile(path, data, maxBytes);
  }
  Status openRandomAccess(const std::string& path,
                          std::unique_ptr<RandomAccessFile>* file) override {
    return target_->openRandomAccess(path, file);
  }
  Status openWritable(const std::string& path, OpenMode mode, std::unique_ptr<WritableFile>* file,
                      Access access = Access::kUsual) override {
    // The file handed back is the target's own, so later append, sync and close calls bypass this
    // wrapper. To make those fail, an override has to put its own WritableFile around *file.
    return target_->openWritable(path, mode, file, access);
  }
  Status rename(const std::string& from, const std::string& to) override {
    return target_->rename(from, to);
  }
  Status removeFile(const std::string& path) override { return target_->removeFile(path); }
  Status removeDirectory(const std::string& path) override {
    return target_->removeDirectory(path);
  }
  Status createDirectory(const std::string& path, Access access = Access::kUsual) override {
    return target_->createDirectory(path, access);
  }
  Status listDirectory(const std::string& path, std::vector<std::string>* names) override {
    return target_->listDirectory(path, names);
  }
  Status copyFile(const std::string& from, const std::string& to) override {
    return target_->copyFile(from, to);
  }
  Status truncateFile(const std::string& path) override { return target_->truncateFile(path); }
  Status syncFile(const std::string& path) override { return target_->syncFile(path); }
  Status syncDirectory(const std::string& path) override { return target_->syncDirectory(path); }
  Status setReadOnly(const std::string& path, bool readOnly) override {
    return target_->setReadOnly(path, readOnly);
  }
  Status setPermissions(const std::string& path, uint32_t mode) override {
    return target_->setPermissions(path, mode);
  }
  // The parameter target is the text of the link and hides the accessor target() in this body; the
  // Env is target_.
  Status createSymlink(const std::string& target, const std::string& link) override {
    return target_->createSymlink(target, link);
  }
  Status realPath(const std::string& path, std::string* resolved) override {
    return target_->realPath(path, resolved);
  }
  Status readLink(const std::string& path, std::string* target) override {
    return target_->readLink(path, target);
  }

  // ---- who may use an item ----
  bool ownedByCurrentUser(const PathInfo& info) override {
    // Not derived from userId() here, so a fake user needs both methods overridden to agree.
    return target_->ownedByCurrentUser(info);
  }
  Status makeOwnerOnly(const std::string& path) override { return target_->makeOwnerOnly(path); }
  Status removeOthersAccess(const std::string& path, const PathInfo& info) override {
    return target_->removeOthersAccess(path, info);
  }
  Status grantFullControl(const std::string& path) override {
    return target_->grantFullControl(path);
  }
  Status mayReadAndWrite(const std::string& path, bool* allowed) override {
    return target_->mayReadAndWrite(path, allowed);
  }

  // ---- replacing a file ----
  Status openReplacement(const std::string& path, const std::string& replaced,
                         const PathInfo& replacedInfo, std::unique_ptr<WritableFile>* file,
                         bool* rightsComplete) override {
    // Goes straight to the target and not through openWritable above, so a fault placed there does
    // not touch replacement files.
    return target_->openReplacement(path, replaced, replacedInfo, file, rightsComplete);
  }
  Status giveRightsOf(const std::string& replaced, const PathInfo& replacedInfo,
                      const std::string& path) override {
    return target_->giveRightsOf(replaced, replacedInfo, path);
  }

  // ---- inter-process locks ----
  Status lockFile(const std::string& lockPath, int timeoutMs,
                  std::unique_ptr<FileLock>* lock) override {
    // A later unlock or relock goes to the target's lock object, not through this method.
    return target_->lockFile(lockPath, timeoutMs, lock);
  }

  // ---- folders held open ----
  Status openDirectory(const std::string& path, std::unique_ptr<DirectoryHandle>* dir) override {
    return target_->openDirectory(path, dir);
  }
  // ---- end of folders held open ----

  // ---- locations ----
  std::optional<std::string> getEnvironmentVariable(const std::string& name) override {
    // A variable faked here reaches only callers of this method on the wrapper; sysroot and
    // knownFolder are still answered by the target.
    return target_->getEnvironmentVariable(name);
  }
  std::string sysroot() override { return target_->sysroot(); }
  Status knownFolder(KnownFolder kind, std::string* path) override {
    return target_->knownFolder(kind, path);
  }
  Status executablePath(std::string* path) override { return target_->executablePath(path); }

  // ---- registry ----
  Status readRegistryValue(const std::string& root, const std::string& subkey,
                           const std::string& valueName, RegistryView view, RegistryValueType type,
                           RegistryValue* value,
                           uint64_t queryBufferBytes = kRegistryQueryBufferBytes) override {
    return target_->readRegistryValue(root, subkey, valueName, view, type, value, queryBufferBytes);
  }
  bool registryKeyExists(const std::string& root, const std::string& subkey,
                         RegistryView view) override {
    return target_->registryKeyExists(root, subkey, view);
  }

  // ---- machine facts ----
  Status machineFactsAvailable() override { return target_->machineFactsAvailable(); }
  Status readDmiField(const std::string& name, std::string* value) override {
    return target_->readDmiField(name, value);
  }
  Status processorBrandString(std::string* brand) override {
    return target_->processorBrandString(brand);
  }
  Status listPciNetDevices(std::vector<PciNetDevice>* devices) override {
    return target_->listPciNetDevices(devices);
  }
  Status listNetInterfaces(std::vector<NetInterface>* interfaces) override {
    return target_->listNetInterfaces(interfaces);
  }
  // A fake row is matched to a PCI device by pnpDeviceId, so it must equal the instanceId that
  // listPciNetDevices reports.
  Status listNetworkAdapters(std::vector<NetworkAdapter>* adapters) override {
    return target_->listNetworkAdapters(adapters);
  }
  Status listBlockDevices(std::vector<BlockDevice>* devices) override {
    return target_->listBlockDevices(devices);
  }

  // ---- user, OS, process, time ----
  Status userName(std::string* name) override { return target_->userName(name); }
  uint32_t userId() override { return target_->userId(); }
  OsFacts osFacts() override { return target_->osFacts(); }
  Status osName(std::string* name) override { return target_->osName(name); }
  UiLanguage uiLanguage() override { return target_->uiLanguage(); }
  Status fileVersion(const std::string& modulePath, FileVersion* version) override {
    return target_->fileVersion(modulePath, version);
  }
  uint32_t processId() override { return target_->processId(); }
  bool processRunning(uint32_t pid) override { return target_->processRunning(pid); }
  uint64_t threadId() override { return target_->threadId(); }
  int64_t nowMicros() override { return target_->nowMicros(); }
  // A fake clock should cover nowMicros and sleepMillis too, or sleeps take real time while the
  // faked time stands still.
  int64_t monotonicMillis() override { return target_->monotonicMillis(); }
  LocalTime localTime(int64_t micros) override { return target_->localTime(micros); }
  std::string formatLocalTime(int64_t micros, const char* format) override {
    return target_->formatLocalTime(micros, format);
  }
  void sleepMillis(int ms) override { target_->sleepMillis(ms); }
  void randomBytes(void* buffer, size_t size) override { target_->randomBytes(buffer, size); }
  // The reference is taken in the target. An override that answers kOk without forwarding must
  // also override comUninitialize, or the target is asked to give back a reference it never took;
  // comReferences then needs the same treatment.
  ComInitResult comInitialize() override { return target_->comInitialize(); }
  void comUninitialize() override { target_->comUninitialize(); }
  int comReferences() override { return target_->comReferences(); }

 private:
  // Not owned: the wrapper never deletes it.
  Env* target_;
};

}  // namespace platform
