// The POSIX backend of platform::Env. Everything here sits in an anonymous namespace
// except the factory and the two error numbers that upper layers compare with.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "platform/backend_env.h"
#include "platform/env.h"
#include "platform/posix/access_rights.h"
#include "platform/posix/file_version.h"
#include "platform/posix/kernel_machine.h"
#include "platform/posix/known_folders.h"
#include "platform/posix/machine_facts_posix.h"
#include "platform/posix/os_release.h"
#include "platform/posix/posix_directory_handle.h"
#include "platform/posix/posix_error.h"
#include "platform/posix/posix_file_handles.h"
#include "platform/posix/posix_file_status.h"
#include "platform/posix/posix_process_ids.h"
#include "platform/posix/registry_layout.h"
#include "platform/posix/ui_language.h"
#include "platform/posix/user_name.h"
#include "platform/temporary_files.h"

namespace platform {

int errorCodeAccessDenied() { return EACCES; }
int errorCodeNotFound() { return ENOENT; }
int errorCodeFileTooLarge() { return EFBIG; }
int errorCodeFor(ErrorKind kind) { return posix::errorNumberFor(kind); }

namespace {

// The first read of a file whose size fstat does not tell.
constexpr uint64_t kReadStepBytes = 4096;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kGroupAndOtherBits = 0077;
// Tries of an open that races with another process making or removing the same file.
constexpr int kOpenAttempts = 16;
constexpr const char* kCurrentUserRoot = "HKEY_CURRENT_USER";
constexpr const char* kMachineRegistryFolder = "/etc/Varnell/registry";
constexpr const char* kUserRegistryFolder = "/Varnell/registry";
constexpr const char* kOsReleasePaths[] = {"/etc/os-release", "/usr/lib/os-release"};
// The fields of os-release that name the system, the first non-empty one wins.
constexpr const char* kOsNameKeys[] = {"PRETTY_NAME", "NAME"};
constexpr const char* kSelfExecutable = "/proc/self/exe";
// A version file holds one short line; more is not read.
constexpr uint64_t kVersionFileMaxBytes = 256;

Status lastError() { return posix::posixError(errno); }

using posix::fileModeFor;
using posix::folderModeFor;
using posix::ownerOnlyModeFor;
using posix::PosixFileLock;
using posix::PosixWritableFile;
using posix::ScopedFd;

// Opens |path| for reading without blocking (a FIFO would otherwise wait for a writer)
// and keeps it only when it is a regular file: a folder is kIsADirectory, anything else
// (a FIFO, a device, a socket) kInvalidArgument. *st is the opened file's.
Status openRegularFile(const std::string& path, ScopedFd* fd, struct stat* st) {
  ScopedFd opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (opened.get() < 0) return lastError();
  const Status regular = posix::requireRegularFile(opened.get(), st);
  if (!regular) return regular;
  fd->reset(opened.release());
  return Status::ok();
}

class PosixEnv final : public Env {
 public:
  // ---- files and folders ----

  PathInfo pathInfo(const std::string& path) override {
    PathInfo info;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) info.type = PathType::kUnreadable;
      return info;
    }
    return posix::pathInfoOf(st);
  }

  // One open, one fstat for the type and size, then reads until the end (a file that
  // grows while it is read is read to its new end, within the limit; one whose size the
  // kernel does not know, as in /proc, is read in steps). A whole read takes one byte past
  // kWholeFileMaxBytes, so that a file over the limit is seen and refused.
  Status readFile(const std::string& path, std::string* data,
                  std::optional<uint64_t> maxBytes) override {
    ScopedFd fd(-1);
    struct stat st;
    Status opened = openRegularFile(path, &fd, &st);
    if (!opened) return opened;
    if (!maxBytes && static_cast<uint64_t>(st.st_size) > kWholeFileMaxBytes) {
      return posix::posixError(EFBIG);
    }
    const uint64_t limit = maxBytes ? *maxBytes : kWholeFileMaxBytes + 1;
    // One byte more than the size, so that the end is seen without growing the buffer; a
    // size the kernel does not know (0) starts with a step.
    const uint64_t known = static_cast<uint64_t>(st.st_size);
    std::string result;
    result.resize(
        static_cast<size_t>(std::min<uint64_t>(limit, known > 0 ? known + 1 : kReadStepBytes)));
    size_t done = 0;
    while (done < limit) {
      if (done == result.size()) {
        result.resize(static_cast<size_t>(std::min<uint64_t>(limit, result.size() * 2)));
      }
      const ssize_t got = ::read(fd.get(), &result[done], result.size() - done);
      if (got < 0) {
        if (errno == EINTR) continue;
        return lastError();
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    if (!maxBytes && done > kWholeFileMaxBytes) return posix::posixError(EFBIG);
    result.resize(done);
    *data = std::move(result);
    return Status::ok();
  }

  Status openRandomAccess(const std::string& path,
                          std::unique_ptr<RandomAccessFile>* file) override {
    ScopedFd fd(-1);
    struct stat st;
    Status opened = openRegularFile(path, &fd, &st);
    if (!opened) return opened;
    *file = std::make_unique<posix::PosixRandomAccessFile>(fd.release());
    return Status::ok();
  }

  Status openWritable(const std::string& path, OpenMode mode, std::unique_ptr<WritableFile>* file,
                      Access access) override {
    return openWritableWith(path, mode, fileModeFor(access), file);
  }

  Status rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? Status::ok() : lastError();
  }

  Status removeFile(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? Status::ok() : lastError();
  }

  Status removeDirectory(const std::string& path) override {
    return ::rmdir(path.c_str()) == 0 ? Status::ok() : lastError();
  }

  Status createDirectory(const std::string& path, Access access) override {
    return ::mkdir(path.c_str(), folderModeFor(access)) == 0 ? Status::ok() : lastError();
  }

  Status listDirectory(const std::string& path, std::vector<std::string>* names) override {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return lastError();
    std::vector<std::string> result;
    errno = 0;
    while (struct dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") result.push_back(name);
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) return posix::posixError(readError);
    *names = std::move(result);
    return Status::ok();
  }

  // Copies the bytes and the permission bits into a new file beside |to|, made with at most
  // the source's rights and never through a link, then renamed over |to|: the bytes are
  // never in a file that more users may open than the source, nor in the file |to| was
  // (whoever held that open keeps only its old bytes). A copy onto the source itself is
  // refused; a failed copy leaves |to| as it was.
  Status copyFile(const std::string& from, const std::string& to) override {
    ScopedFd source(-1);
    struct stat sourceStat;
    Status opened = openRegularFile(from, &source, &sourceStat);
    if (!opened) return opened;
    struct stat targetStat;
    if (::stat(to.c_str(), &targetStat) == 0 && targetStat.st_dev == sourceStat.st_dev &&
        targetStat.st_ino == sourceStat.st_ino) {
      return posix::posixError(EINVAL);
    }
    if (::lstat(to.c_str(), &targetStat) == 0 && S_ISDIR(targetStat.st_mode)) {
      return posix::posixError(EISDIR);
    }
    const mode_t mode = sourceStat.st_mode & kPermissionBits;
    std::string temporary;
    ScopedFd target(-1);
    Status status = createBeside(to, mode, &temporary, &target);
    if (!status) return status;
    status = posix::copyAll(source.get(), target.get());
    // The bits the creation mask took, never more than the source has.
    if (status && ::fchmod(target.get(), mode) != 0) status = lastError();
    if (::close(target.release()) != 0 && status) status = lastError();
    if (status && ::rename(temporary.c_str(), to.c_str()) != 0) status = lastError();
    if (!status) ::unlink(temporary.c_str());
    return status;
  }

  Status truncateFile(const std::string& path) override {
    return ::truncate(path.c_str(), 0) == 0 ? Status::ok() : lastError();
  }

  Status syncFile(const std::string& path) override {
    ScopedFd fd(-1);
    struct stat st;
    Status opened = openRegularFile(path, &fd, &st);
    if (!opened) return opened;
    return ::fsync(fd.get()) == 0 ? Status::ok() : lastError();
  }

  Status syncDirectory(const std::string& path) override {
    ScopedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return lastError();
    return ::fsync(fd.get()) == 0 ? Status::ok() : lastError();
  }

  // Read-only clears every write bit; clearing it gives the owner the write bit back
  // (group and others are not widened).
  Status setReadOnly(const std::string& path, bool readOnly) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return lastError();
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IRUSR | S_IWUSR);
    return ::chmod(path.c_str(), mode) == 0 ? Status::ok() : lastError();
  }

  Status setPermissions(const std::string& path, uint32_t mode) override {
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0 ? Status::ok() : lastError();
  }

  // ---- who may use an item ----

  // The effective user, read once per process (every check of an owner compares with the
  // same user, and a line of the log costs no call for it).
  bool ownedByCurrentUser(const PathInfo& info) override {
    static const uid_t effectiveUser = ::geteuid();
    return info.ownerId == effectiveUser;
  }

  // The look first, so that a folder above that cannot be searched is an error of the
  // question; a refusal after it is the file's own rights.
  Status mayReadAndWrite(const std::string& path, bool* allowed) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return lastError();
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0) {
      *allowed = true;
      return Status::ok();
    }
    if (errno != EACCES && errno != EROFS) return lastError();
    *allowed = false;
    return Status::ok();
  }

  Status makeOwnerOnly(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return lastError();
    const mode_t mode = ownerOnlyModeFor(posix::pathInfoOf(st).type);
    return ::chmod(path.c_str(), mode) == 0 ? Status::ok() : lastError();
  }

  Status removeOthersAccess(const std::string& path, const PathInfo& info) override {
    const mode_t mode = static_cast<mode_t>(info.mode & ~static_cast<uint32_t>(0077));
    return ::chmod(path.c_str(), mode) == 0 ? Status::ok() : lastError();
  }

  Status grantFullControl(const std::string& path) override {
    return posix::grantFullControlAt(path);
  }

  // ---- replacing a file ----

  // Made with the replaced file's bits, so that it is never open to more users even for a
  // moment; the creation mask may still take some, which giveRightsOf gives back.
  Status openReplacement(const std::string& path, const std::string& /*replaced*/,
                         const PathInfo& replacedInfo, std::unique_ptr<WritableFile>* file,
                         bool* rightsComplete) override {
    const bool likeFile = replacedInfo.type == PathType::kFile;
    const mode_t mode =
        likeFile ? static_cast<mode_t>(replacedInfo.mode & 07777) : fileModeFor(Access::kUsual);
    const Status status = openWritableWith(path, OpenMode::kCreateNew, mode, file);
    if (status) *rightsComplete = !likeFile || (*file)->permissions() == replacedInfo.mode;
    return status;
  }

  Status giveRightsOf(const std::string& /*replaced*/, const PathInfo& replacedInfo,
                      const std::string& path) override {
    return setPermissions(path, replacedInfo.mode);
  }

  Status createSymlink(const std::string& target, const std::string& link) override {
    return ::symlink(target.c_str(), link.c_str()) == 0 ? Status::ok() : lastError();
  }

  Status realPath(const std::string& path, std::string* resolved) override {
    char* result = ::realpath(path.c_str(), nullptr);
    if (result == nullptr) return lastError();
    *resolved = result;
    std::free(result);
    return Status::ok();
  }

  Status readLink(const std::string& path, std::string* target) override {
    std::string buffer(256, '\0');
    while (true) {
      ssize_t length = ::readlink(path.c_str(), &buffer[0], buffer.size());
      if (length < 0) return lastError();
      if (static_cast<size_t>(length) < buffer.size()) {
        buffer.resize(static_cast<size_t>(length));
        *target = std::move(buffer);
        return Status::ok();
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  // ---- inter-process locks ----

  // The lock file is the owner's alone from its making and never opened through a link,
  // so that no other user can open it to hold the lock (and so stop every change it
  // guards); only a regular file is taken. One of ours that others may open (made before
  // lock files were owner-only) loses their rights through the opened file.
  Status lockFile(const std::string& lockPath, int timeoutMs,
                  std::unique_ptr<FileLock>* lock) override {
    ScopedFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                       fileModeFor(Access::kOwnerOnly)));
    if (fd.get() < 0) return lastError();
    struct stat st;
    Status status = posix::requireRegularFile(fd.get(), &st);
    if (!status) return status;
    if (st.st_uid == ::geteuid() && (st.st_mode & kGroupAndOtherBits) != 0 &&
        ::fchmod(fd.get(), st.st_mode & ~kGroupAndOtherBits & 07777) == 0) {
      st.st_mode &= ~kGroupAndOtherBits;
    }
    status = posix::flockWithin(fd.get(), timeoutMs);
    if (!status) return status;
    *lock = std::make_unique<PosixFileLock>(fd.release(), posix::pathInfoOf(st));
    return Status::ok();
  }

  // ---- folders held open ----

  Status openDirectory(const std::string& path, std::unique_ptr<DirectoryHandle>* dir) override {
    return posix::openDirectoryAt(path, dir);
  }

  // ---- end of folders held open ----

  // ---- locations ----

  std::optional<std::string> getEnvironmentVariable(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  std::string sysroot() override { return posix::sysrootFolder(); }

  Status knownFolder(KnownFolder kind, std::string* path) override {
    return posix::knownFolderPath(kind, path);
  }

  Status executablePath(std::string* path) override { return readLink(kSelfExecutable, path); }

  // ---- registry stand-in: both views read the same tree ----

  Status readRegistryValue(const std::string& root, const std::string& subkey,
                           const std::string& valueName, RegistryView /*view*/,
                           RegistryValueType type, RegistryValue* value,
                           uint64_t queryBufferBytes) override {
    std::string keyFolder;
    Status status = registryKeyFolder(root, subkey, &keyFolder);
    if (!status) return status;
    std::string valueFile;
    status = posix::registryValueFile(keyFolder, valueName, &valueFile);
    if (!status) return status;
    if (pathInfo(valueFile).type == PathType::kDirectory) return posix::posixError(ENOENT);
    const uint64_t maxBytes = posix::registryValueFileLimit(queryBufferBytes);
    std::string bytes;
    status = readFile(valueFile, &bytes, maxBytes + 1);
    if (!status) return status;
    if (bytes.size() > maxBytes) return posix::posixError(EFBIG);
    RegistryValue read;
    read.type = type;
    read.text = posix::registryValueText(std::move(bytes));
    if (type == RegistryValueType::kDword) {
      if (!posix::parseRegistryDword(read.text, &read.number)) return posix::posixError(EINVAL);
      read.text.clear();
    }
    *value = std::move(read);
    return Status::ok();
  }

  bool registryKeyExists(const std::string& root, const std::string& subkey,
                         RegistryView /*view*/) override {
    std::string keyFolder;
    if (!registryKeyFolder(root, subkey, &keyFolder)) return false;
    return pathInfo(keyFolder).type == PathType::kDirectory;
  }

  // ---- machine facts ----

  Status machineFactsAvailable() override { return posix::machineFactsAvailable(sysroot()); }
  Status readDmiField(const std::string& name, std::string* value) override {
    return posix::readDmiField(sysroot(), name, value);
  }
  Status processorBrandString(std::string* brand) override {
    return posix::processorBrandString(sysroot(), brand);
  }
  Status listPciNetDevices(std::vector<PciNetDevice>* devices) override {
    return posix::listPciNetDevices(sysroot(), devices);
  }
  Status listNetInterfaces(std::vector<NetInterface>* interfaces) override {
    return posix::listNetInterfaces(sysroot(), interfaces);
  }
  Status listNetworkAdapters(std::vector<NetworkAdapter>* adapters) override {
    return posix::listNetworkAdapters(sysroot(), adapters);
  }
  Status listBlockDevices(std::vector<BlockDevice>* devices) override {
    return posix::listBlockDevices(sysroot(), devices);
  }

  // ---- user, OS, process, time ----

  // Kept for the process while the user and the user database stay as they were.
  Status userName(std::string* name) override { return posix::effectiveUserName(name); }

  uint32_t userId() override { return ::geteuid(); }

  OsFacts osFacts() override {
    OsFacts facts;
    struct utsname names;
    if (::uname(&names) != 0) return facts;
    facts.bitness = posix::kernelBitness(names.machine);
    facts.architecture = posix::kernelArchitecture(names.machine);
    const std::vector<uint32_t> numbers = posix::kernelReleaseNumbers(names.release);
    if (numbers.size() > 0) facts.majorVersion = numbers[0];
    if (numbers.size() > 1) facts.minorVersion = numbers[1];
    if (numbers.size() > 2) facts.buildNumber = numbers[2];
    return facts;
  }

  // The first os-release that can be read decides; the Windows names cannot occur.
  Status osName(std::string* name) override {
    Status status = posix::posixError(ENOENT);
    for (const char* location : kOsReleasePaths) {
      std::string text;
      status = readFile(sysroot() + location, &text, std::nullopt);
      if (!status) continue;
      const std::map<std::string, std::string> fields = posix::parseOsRelease(text);
      for (const char* key : kOsNameKeys) {
        auto found = fields.find(key);
        if (found != fields.end() && !found->second.empty()) {
          *name = found->second;
          return Status::ok();
        }
      }
      return posix::posixError(ENOENT);
    }
    return status;
  }

  UiLanguage uiLanguage() override { return posix::uiLanguageOf(posix::messagesLocale()); }

  Status fileVersion(const std::string& modulePath, FileVersion* version) override {
    std::string text;
    const Status status = readFile(posix::versionFileOf(modulePath), &text, kVersionFileMaxBytes);
    if (!status) return status;
    FileVersion parsed;
    if (!posix::parseFileVersion(text, &parsed)) return posix::posixError(EINVAL);
    *version = parsed;
    return Status::ok();
  }

  uint32_t processId() override { return posix::currentProcessId(); }

  // Signal 0 only asks whether the process exists; EPERM means it does, for another user.
  bool processRunning(uint32_t pid) override {
    if (pid == 0 || pid > static_cast<uint32_t>(std::numeric_limits<pid_t>::max())) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
  }
  uint64_t threadId() override { return posix::currentThreadId(); }

  int64_t nowMicros() override {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  }

  int64_t monotonicMillis() override {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

  LocalTime localTime(int64_t micros) override {
    int64_t seconds = micros / 1000000;
    int64_t remainder = micros % 1000000;
    if (remainder < 0) {
      remainder += 1000000;
      --seconds;
    }
    struct tm parts;
    LocalTime result;
    const time_t when = static_cast<time_t>(seconds);
    if (::localtime_r(&when, &parts) == nullptr) return result;
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    result.millisecond = static_cast<int>(remainder / 1000);
    return result;
  }

  std::string formatLocalTime(int64_t micros, const char* format) override {
    int64_t seconds = micros / 1000000;
    if (micros % 1000000 < 0) --seconds;
    const time_t when = static_cast<time_t>(seconds);
    struct tm parts;
    if (format == nullptr || *format == '\0' || ::localtime_r(&when, &parts) == nullptr) {
      return "";
    }
    for (size_t capacity = 256; capacity <= 64 * 1024; capacity *= 4) {
      std::string buffer(capacity, '\0');
      size_t length = std::strftime(&buffer[0], buffer.size(), format, &parts);
      if (length > 0) {
        buffer.resize(length);
        return buffer;
      }
    }
    return "";
  }

  void sleepMillis(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  void randomBytes(void* buffer, size_t size) override {
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
      ssize_t got = ::getrandom(out, size, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        break;
      }
      out += got;
      size -= static_cast<size_t>(got);
    }
    if (size > 0) fillFromDevice(out, size);
  }

  // ---- COM: nothing to initialise here, but the balance is kept per thread ----

  ComInitResult comInitialize() override {
    return ++comCount() == 1 ? ComInitResult::kOk : ComInitResult::kAlreadyInitialised;
  }

  void comUninitialize() override {
    if (comCount() > 0) --comCount();
  }

  int comReferences() override { return comCount(); }

 private:
  // Opens |path| for writing in |mode|; a file this creates asks for |createMode|. A file
  // is only ever made by an exclusive creation that follows no link (O_EXCL, O_NOFOLLOW),
  // so that it has its rights from its first byte and is never made through a link
  // someone left at |path|; an existing file is opened as open(2) opens it.
  Status openWritableWith(const std::string& path, OpenMode mode, mode_t createMode,
                          std::unique_ptr<WritableFile>* file) {
    constexpr int kCreate = O_CREAT | O_EXCL | O_NOFOLLOW;
    int existing = O_WRONLY | O_CLOEXEC;
    bool mayCreate = true;
    switch (mode) {
      case OpenMode::kTruncate:
        existing |= O_TRUNC;
        break;
      case OpenMode::kAppend:
        existing |= O_APPEND;
        break;
      case OpenMode::kCreateNew:
        break;
      case OpenMode::kAppendExisting:
        existing |= O_APPEND;
        mayCreate = false;
        break;
    }
    ScopedFd fd(-1);
    // A file made or removed meanwhile by another process: the other way is tried again.
    for (int attempt = 0; attempt < kOpenAttempts && fd.get() < 0; ++attempt) {
      if (mode != OpenMode::kCreateNew) {
        fd.reset(::open(path.c_str(), existing));
        if (fd.get() >= 0 || errno != ENOENT || !mayCreate) break;
      }
      fd.reset(::open(path.c_str(), existing | kCreate, createMode));
      if (fd.get() >= 0 || errno != EEXIST || mode == OpenMode::kCreateNew) break;
    }
    if (fd.get() < 0) return lastError();
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return lastError();
    if (S_ISDIR(st.st_mode)) return posix::posixError(EISDIR);
    *file = std::make_unique<PosixWritableFile>(fd.release(), static_cast<uint64_t>(st.st_size),
                                                static_cast<uint32_t>(st.st_mode & 07777));
    return Status::ok();
  }

  // Creates a new file beside |path| (its name with ".tmp-<process>-<counter>") with
  // |mode|, exclusively and through no link: *temporary names it, *fd holds it.
  Status createBeside(const std::string& path, mode_t mode, std::string* temporary, ScopedFd* fd) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
      *temporary = temporaryPath(path, processId(), counter.fetch_add(1));
      fd->reset(
          ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
      if (fd->get() >= 0) return Status::ok();
      if (errno != EEXIST) break;
    }
    return lastError();
  }

  static int& comCount() {
    thread_local int count = 0;
    return count;
  }

  // HKEY_CURRENT_USER lives in the user's roaming folder, every other root under the
  // system root.
  Status registryKeyFolder(const std::string& root, const std::string& subkey,
                           std::string* folder) {
    if (!posix::isValidRegistryRootName(root)) return posix::posixError(EINVAL);
    const std::string base = root == kCurrentUserRoot
                                 ? roamingAppDataFolder() + kUserRegistryFolder + "/" + root
                                 : sysroot() + kMachineRegistryFolder + "/" + root;
    return posix::registryKeyFolder(base, subkey, folder);
  }

  static void fillFromDevice(unsigned char* out, size_t size) {
    ScopedFd fd(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
    while (fd.get() >= 0 && size > 0) {
      ssize_t got = ::read(fd.get(), out, size);
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        break;
      }
      out += got;
      size -= static_cast<size_t>(got);
    }
    // Last resort, never expected on Linux: the library's nondeterministic source.
    std::random_device device;
    for (; size > 0; --size) *out++ = static_cast<unsigned char>(device());
  }
};

}  // namespace

namespace internal {

Env& backendEnv() {
  static Env* const instance = new PosixEnv();
  return *instance;
}

}  // namespace internal
}  // namespace platform
